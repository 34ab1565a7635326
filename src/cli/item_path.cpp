#include "cli/item_path.h"

#include <sstream>

#include "volume/utf8_conversion.h"

namespace velmora::cli {

std::vector<RecoveredItem*> FindItemsByPath(const RecoveredTree& tree, const std::string& path) {
  std::vector<std::u16string> parts;
  std::stringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (!part.empty()) parts.push_back(FromUtf8(part));
  }
  std::vector<RecoveredItem*> level;
  if (tree.RootItem && !parts.empty()) level.push_back(tree.RootItem);
  for (const std::u16string& name : parts) {
    std::vector<RecoveredItem*> next;
    for (RecoveredItem* folder : level) {
      for (RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
        if (c->Name == name) next.push_back(c);
      }
    }
    level = std::move(next);
  }
  return level;
}

}  // namespace velmora::cli
