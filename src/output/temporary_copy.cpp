/*
 * Checks an item's size against a fixed limit and the free space before touching the disk, then
 * makes a folder, a file in it and the content, in that order. The returned object owns both
 * paths, and its destructor deletes them through Remove.
 */
#include "output/temporary_copy.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "output/folder_handle.h"
#include "output/item_content.h"
#include "output/save_engine.h"

namespace velmora {

CopyRefusal RefuseTemporaryCopy(std::uint64_t size, std::uint64_t freeBytes) {
  // Exactly 256 MiB still passes; one byte more is TooLarge, even when there is no room either.
  if (size > kTemporaryCopyLimit) return CopyRefusal::TooLarge;
  if (size > freeBytes) return CopyRefusal::NoRoom;
  return CopyRefusal::None;
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

std::unique_ptr<TemporaryCopy> TemporaryCopy::Make(const VolumeState& volume,
                                                   const RecoveredItem& item,
                                                   CopyRefusal* refused) {
  // Reset first, so a null result with None means that creating the folder or file failed.
  if (refused) *refused = CopyRefusal::None;
  const std::string tmp = TemporaryFolder();
  // An item with children counts as 0 bytes and gets an empty file.
  const std::uint64_t size = item.FirstChild ? 0 : item.Size;
  struct statvfs fs {};
  // A folder whose space cannot be told is tried: the write then fails like any other.
  const std::uint64_t freeBytes = ::statvfs(tmp.c_str(), &fs) == 0
                                      ? std::uint64_t{fs.f_bavail} * fs.f_frsize
                                      : ~std::uint64_t{0};
  const CopyRefusal refusal = RefuseTemporaryCopy(size, freeBytes);
  if (refusal != CopyRefusal::None) {
    if (refused) *refused = refusal;
    return nullptr;
  }
  std::string pattern = tmp + "/velmora-preview-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp needs a terminated, writable buffer because it replaces the X's in place.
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
  // From here the destructor cleans up, so no later exit needs its own rmdir.
  std::unique_ptr<TemporaryCopy> copy(new TemporaryCopy(folderPath, folderPath + "/" + name));
  if (!item.FirstChild) CopyItemContent(volume, item, *file);
  file->Close();
  return copy;
}

TemporaryCopy::~TemporaryCopy() { Remove(); }

void TemporaryCopy::Remove() {
  // The file goes first: rmdir removes only an empty folder.
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
  path_.clear();
  folder_.clear();
}

}  // namespace velmora
