/*
 * Reads a mountinfo table line by line into entries. Each line is split at its spaces first and
 * the names are unescaped only afterwards, so an escaped space cannot break a field in two.
 */
#include "platform/mount_info.h"

#include <fstream>
#include <sstream>

namespace velmora {

namespace {

// The kernel writes space, tab, newline and backslash in names as \ooo.
std::string Unescape(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // All three digits must lie inside the field, and a first digit of at most 3 keeps the value
    // within one byte: \040 gives 0*64 + 4*8 + 0 = 32, a space. Anything else is copied as it
    // stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

}  // namespace

std::vector<MountEntry> ReadMountInfo(const std::string& mountInfo) {
  std::vector<MountEntry> entries;
  std::ifstream in(mountInfo);
  std::string line;
  while (std::getline(in, line)) {
    // id parent major:minor root mountpoint options [optional fields] - type source options
    std::istringstream fields(line);
    std::string id, parent, root, point;
    MountEntry entry;
    fields >> id >> parent >> entry.Numbers >> root >> point;
    // The number of optional fields varies, so the type and source are found from the separator,
    // not by counting.
    const auto dash = line.find(" - ");
    if (point.empty() || dash == std::string::npos) continue;
    std::istringstream tail(line.substr(dash + 3));
    std::string source;
    tail >> entry.Type >> source;
    entry.MountPoint = Unescape(point);
    entry.Source = Unescape(source);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace velmora
