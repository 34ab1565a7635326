/*
 * Sizes the preview buffer for an item and has the reader for the volume's file system fill it.
 */
#include "fat/item_preview.h"

#include "fat/fat_content.h"
#include "fat/preview_buffer.h"
#include "ntfs/ntfs_content.h"
#include "volume/volume_context.h"

namespace velmora {

bool ReadItemForPreview(const RecoveredItem& item) {
  if (item.Size > kPreviewLimit) return false;
  const std::uint64_t c = std::uint64_t{VolumeContext.Partition.SectorsPerCluster} * kSectorSize;
  // Always leaves room past the end: 10000 bytes in 4096-byte clusters get 12288.
  if (c == 0 || !AllocatePreview((item.Size / c + 1) * c)) return false;
  if (VolumeContext.Partition.FileSystem == FS_NTFS) {
    ReadNtfsItem(item);
  } else {
    ReadFatItem(item);
  }
  return true;
}

}  // namespace velmora
