/*
 * Sizes the preview buffer and lets CopyItemContent fill it through a PreviewSink that stops at
 * the item's size.
 */
#include "output/item_preview.h"

#include "output/item_content.h"
#include "volume/volume_context.h"

namespace velmora {

bool ReadItemForPreview(const VolumeState& volume, const RecoveredItem& item,
                        PreviewData& preview) {
  if (item.Size > kPreviewLimit) return false;
  const std::uint64_t c = std::uint64_t{volume.Partition.SectorsPerCluster} * kSectorSize;
  // An item of 10000 bytes in 4096-byte clusters gets 3 clusters, 12288 bytes.
  if (c == 0 || !preview.AllocatePreview((item.Size / c + 1) * c)) return false;
  PreviewSink sink(preview, item.Size);
  CopyItemContent(volume, item, sink);
  return true;
}

}  // namespace velmora
