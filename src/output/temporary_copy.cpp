#include "output/temporary_copy.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "output/folder_handle.h"
#include "output/item_content.h"
#include "output/save_engine.h"

namespace velmora {

std::unique_ptr<TemporaryCopy> TemporaryCopy::Make(const VolumeState& volume,
                                                   const RecoveredItem& item) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/velmora-preview-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return nullptr;
  const std::string folderPath(buffer.data());

  int error = 0;
  FolderHandle folder = FolderHandle::Open(folderPath, error);
  std::string name;
  std::unique_ptr<OutputFile> file =
      folder.IsOpen() ? CreateUniqueOutput(folder, item, &name) : nullptr;
  if (!file) {
    ::rmdir(folderPath.c_str());
    return nullptr;
  }
  std::unique_ptr<TemporaryCopy> copy(new TemporaryCopy(folderPath, folderPath + "/" + name));
  if (!item.FirstChild) CopyItemContent(volume, item, *file);
  file->Close();
  return copy;
}

TemporaryCopy::~TemporaryCopy() { Remove(); }

void TemporaryCopy::Remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
  path_.clear();
  folder_.clear();
}

}  // namespace velmora
