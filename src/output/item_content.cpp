#include "output/item_content.h"

#include "fat/fat_content.h"
#include "ntfs/ntfs_content.h"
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

}  // namespace velmora
