// The area a carve searches on the prepared volume, from the file system's own map of free
// clusters, less the clusters the deleted files the scan listed would be read from.
#pragma once

#include "carving/carve_area.h"
#include "exfat/exfat_layout.h"
#include "fat/fat_condition.h"
#include "ntfs/cluster_bitmap.h"
#include "volume/recovered_tree.h"
#include "volume/volume_context.h"

namespace velmora {

CarveArea FatFreeArea(const VolumeState& volume, const FatConditions& fat,
                      const RecoveredTree& tree);
CarveArea ExfatFreeArea(const VolumeState& volume, const AllocationBitmap& bitmap,
                        const RecoveredTree& tree);
// NTFS: the clusters $Bitmap gives as free, less the runs of the deleted files the scan listed
// (read from their records).
CarveArea NtfsFreeArea(const VolumeState& volume, const ClusterBitmap& bitmap,
                       const RecoveredTree& tree);
// A source with no volume we know: all of it, sector by sector.
CarveArea SourceArea(const VolumeState& volume);

}  // namespace velmora
