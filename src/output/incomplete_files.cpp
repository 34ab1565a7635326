/*
 * Lists files with content gaps, one line each, with the given text around each path.
 */
#include "output/incomplete_files.h"

namespace velmora {

TableText IncompleteFileLine(const std::string& name, const ContentGaps& gaps) {
  return TableText(1459, {name, gaps.Describe()});
}

TableText IncompleteFilesText(const std::vector<IncompleteFile>& files, const std::string& before,
                              const std::string& after) {
  TableText text;
  for (const IncompleteFile& file : files) {
    // Newlines go only between lines, so none trails the last.
    if (!text.empty()) text += "\n";
    text += IncompleteFileLine(before + file.Path + after, file.Gaps);
  }
  return text;
}

}  // namespace velmora
