/*
 * Estimates how many bytes a save will need and compares that with the free space at the
 * destination. An empty text from FreeSpaceQuestion means there is nothing to ask, which includes
 * a failed query.
 */
#include "output/destination_space.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "presentation/size_text.h"
#include "presentation/string_table.h"
#include "volume/tree_walk.h"

namespace velmora {

std::uint64_t BytesToWrite(const Recovery& recovery) {
  const RecoveredItem* root = recovery.Tree.RootItem;
  if (root == nullptr || root->CheckMark == 0) return 0;
  const std::uint64_t volumeBytes = recovery.VolumeContext.Partition.TotalSectors * kSectorSize;
  std::uint64_t bytes = 0;
  WalkTree(root, [&](const RecoveredItem* item, int) {
    if (item->CheckMark == 0) return false;
    if (!item->IsFolder())
      bytes += volumeBytes != 0 ? std::min(item->Size, volumeBytes) : item->Size;
    return true;
  });
  return bytes;
}

TableText FreeSpaceQuestion(const std::string& folder, std::uint64_t bytes) {
  struct statvfs fs {};
  if (folder.empty() || ::statvfs(folder.c_str(), &fs) != 0) return {};
  // What an unprivileged writer may use: root's reserve is not there for a user's save.
  const std::uint64_t freeBytes =
      static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
  // An exact fit passes without a question.
  if (bytes <= freeBytes) return {};
  return TableText(1330, {FormatExactSize(bytes), FormatExactSize(freeBytes)});
}

TableText WriteFailureReason(int error) {
  return error == ENOSPC ? TableText(1331) : TableText(std::strerror(error));
}

}  // namespace velmora
