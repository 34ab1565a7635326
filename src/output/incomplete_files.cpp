#include "output/incomplete_files.h"

namespace velmora {

std::string IncompleteFileLine(const std::string& name, const ContentGaps& gaps) {
  return name + " is incomplete: " + gaps.Describe() + " could not be read and are zeros.";
}

std::string IncompleteFilesText(const std::vector<IncompleteFile>& files, const std::string& before,
                                const std::string& after) {
  std::string text;
  for (const IncompleteFile& file : files) {
    if (!text.empty()) text += '\n';
    text += IncompleteFileLine(before + file.Path + after, file.Gaps);
  }
  return text;
}

}  // namespace velmora
