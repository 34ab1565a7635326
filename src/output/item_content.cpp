#include "output/item_content.h"

#include "fat/fat_content.h"
#include "ntfs/ntfs_content.h"
#include "output/preview_buffer.h"
#include "volume/volume_context.h"

namespace velmora {

bool CopyItemContent(const RecoveredItem& item, OutputSink& sink) {
  switch (VolumeContext.Partition.FileSystem) {
    case FS_FAT16:
    case FS_FAT32:
      return CopyFatItem(item, sink);
    default:
      return CopyNtfsItem(item, sink);
  }
}

bool ReadItemForPreview(const RecoveredItem& item) {
  if (item.Size > kPreviewLimit) return false;
  const std::uint64_t c = std::uint64_t{VolumeContext.Partition.SectorsPerCluster} * kSectorSize;
  if (c == 0 || !AllocatePreview((item.Size / c + 1) * c)) return false;
  PreviewSink sink(item.Size);
  CopyItemContent(item, sink);
  return true;
}

}  // namespace velmora
