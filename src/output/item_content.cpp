#include "output/item_content.h"

#include "fat/fat_content.h"
#include "volume/volume_context.h"

namespace velmora {

bool CopyItemContent(const RecoveredItem& item, OutputSink& sink) {
  switch (VolumeContext.Partition.FileSystem) {
    case FS_FAT16:
    case FS_FAT32:
      return CopyFatItem(item, sink);
    default:
      // The NTFS reader is not in yet: nothing can be written for such an item.
      return false;
  }
}

}  // namespace velmora
