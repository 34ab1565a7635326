#include "output/item_content.h"

#include "fat/fat_content.h"
#include "ntfs/ntfs_content.h"
#include "volume/volume_context.h"

namespace velmora {

bool CopyItemContent(const RecoveredItem& item, OutputSink& sink, ContentGaps* gaps) {
  switch (VolumeContext.Partition.FileSystem) {
    case FS_FAT16:
    case FS_FAT32:
      return CopyFatItem(item, sink, gaps);
    default:
      return CopyNtfsItem(item, sink, gaps);
  }
}

}  // namespace velmora
