// The sweep of a whole disk for the boot sectors of lost FAT, exFAT and NTFS volumes.
#pragma once

#include <cstdint>
#include <utility>

#include "partitions/lost_partition_list.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

namespace velmora {

// Sweeps the disk opened in `disk`, whose size in sectors is the partition record's
// TotalSectors, cylinder by cylinder (63 x heads sectors; 0 heads counts as 255) and at every
// 1 MiB boundary. Fills LostPartitionList (emptied first) in the order found; sends
// WM_SEARCH_PROGRESS (first sector of the cylinder, disk sectors; both scaled down to 32 bits on
// larger disks) before each cylinder and stops between cylinders once WorkerActive is cleared,
// keeping what it found.
void SearchLostPartitions(const VolumeState& disk, LostPartitions& LostPartitionList,
                          WorkerPage& progressWindow, std::uint32_t heads);

// The progress pair the sweep sends for `sector` of a disk of `total` sectors: both shifted right
// until the total fits in 32 bits, so the fraction stays right.
std::pair<std::uint32_t, std::uint32_t> SearchProgressValues(std::uint64_t sector,
                                                             std::uint64_t total);

}  // namespace velmora
