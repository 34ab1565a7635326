/*
 * Turns each file system's free-cluster map into the area a carve searches. The three volume
 * functions follow one pattern: bound the cluster numbers by what the source really holds, mark
 * the clusters of listed deleted files, then give FreeClusterArea a cluster-to-sector mapping and
 * a test that passes only free, unmarked clusters. FAT and exFAT share ListedClusters, which
 * assumes contiguous content, while NTFS marks the actual runs.
 */
#include "scan/free_space_area.h"

#include <algorithm>
#include <vector>

#include "fat/fat_scanner.h"
#include "ntfs/ntfs_content.h"
#include "volume/tree_walk.h"

namespace velmora {

namespace {

// Clusters [2, end) that a deleted file of the tree starts in or runs on through, its content
// being read as the run from its first cluster.
std::vector<bool> ListedClusters(const RecoveredTree& tree, std::uint64_t end,
                                 std::uint64_t clusterBytes) {
  // Indexed directly by cluster number, so entries 0 and 1 exist but are never set.
  std::vector<bool> listed(static_cast<std::size_t>(end), false);
  if (clusterBytes == 0) return listed;
  WalkTree(tree.RootItem, [&](const RecoveredItem* item, int) {
    // Keys below 2 name no data cluster, and items still in use are left to the file system's own
    // map.
    if (item->IsFolder() || item->IsInUse() || item->Key < 2) return true;
    // Rounded up, and at least one: 10000 bytes in 4096-byte clusters take 3, and an empty file
    // still claims its first cluster.
    const std::uint64_t clusters =
        std::max<std::uint64_t>((item->Size + clusterBytes - 1) / clusterBytes, 1);
    // Widened to 64 bits before adding, then cut at `end`, so a damaged size cannot write past the
    // vector.
    const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t{item->Key} + clusters, end);
    for (std::uint64_t c = item->Key; c < last; ++c) listed[static_cast<std::size_t>(c)] = true;
    return true;
  });
  return listed;
}

std::uint64_t SourceSectors(const VolumeState& volume) {
  // A partial sector at the end is dropped; with no device open the count is 0 and the areas come
  // out empty.
  return volume.DeviceHandle ? volume.DeviceHandle->Size() / kSectorSize : 0;
}

}  // namespace

CarveArea FatFreeArea(const VolumeState& volume, const FatConditions& fat,
                      const RecoveredTree& tree) {
  const PartitionRecord& p = volume.Partition;
  if (p.SectorsPerCluster == 0) return {};
  const std::uint64_t dataStart = FatClusterSector(p, 2);
  const std::uint64_t sourceSectors = SourceSectors(volume);
  // Numbering starts at 2: with data from sector 200, 1000 source sectors and 8 per cluster, this
  // is 2 + 100 = 102, the first number past the end. A source cut before the data gives 2, an
  // empty range.
  const std::uint64_t inSource =
      sourceSectors > dataStart ? 2 + (sourceSectors - dataStart) / p.SectorsPerCluster : 2;
  const std::uint64_t end = std::min<std::uint64_t>(p.FatEntryCount, inSource);
  const std::vector<bool> listed = ListedClusters(tree, end, FatClusterBytes(p));
  return FreeClusterArea(
      p.StartSector, p.SectorsPerCluster, 2, end,
      [&](std::uint64_t c) { return FatClusterSector(p, static_cast<std::uint32_t>(c)); },
      [&](std::uint64_t c) {
        return !listed[static_cast<std::size_t>(c)] &&
               fat.ClusterFree(static_cast<std::uint32_t>(c));
      });
}

CarveArea ExfatFreeArea(const VolumeState& volume, const AllocationBitmap& bitmap,
                        const RecoveredTree& tree) {
  const PartitionRecord& p = volume.Partition;
  // Without a loaded bitmap nothing is known to be free, so nothing is searched.
  if (p.SectorsPerCluster == 0 || !bitmap.Loaded()) return {};
  const std::uint64_t end = ExfatClusterEnd(volume);
  const std::vector<bool> listed = ListedClusters(tree, end, ExfatClusterBytes(p));
  return FreeClusterArea(
      p.StartSector, p.SectorsPerCluster, 2, end,
      [&](std::uint64_t c) { return ExfatClusterSector(p, c); },
      [&](std::uint64_t c) {
        // Only a definite Free passes; any other state keeps the cluster out.
        return !listed[static_cast<std::size_t>(c)] &&
               bitmap.Cluster(c) == AllocationBitmap::State::Free;
      });
}

CarveArea NtfsFreeArea(const VolumeState& volume, const ClusterBitmap& bitmap,
                       const RecoveredTree& tree) {
  const PartitionRecord& p = volume.Partition;
  if (p.SectorsPerCluster == 0 || !bitmap.Loaded()) return {};
  const std::uint64_t sourceSectors = SourceSectors(volume);
  // A cut image limits the volume: 8000 sectors starting at 1000 in a source of 5000 leave 4000,
  // or 500 clusters of 8.
  const std::uint64_t volumeSectors =
      sourceSectors > p.StartSector ? std::min(p.TotalSectors, sourceSectors - p.StartSector) : 0;
  const std::uint64_t clusters = volumeSectors / p.SectorsPerCluster;
  std::vector<bool> listed(static_cast<std::size_t>(clusters), false);
  WalkTree(tree.RootItem, [&](const RecoveredItem* item, int) {
    if (item->IsFolder() || item->IsInUse() || item->Size == 0) return true;
    // Files may be fragmented here, so each run is marked separately and cut at the cluster count.
    for (const DataRun& run : NtfsItemRuns(volume, *item)) {
      if (run.Lcn == 0) continue;  // sparse
      const std::uint64_t last = std::min<std::uint64_t>(run.Lcn + run.ClusterCount, clusters);
      for (std::uint64_t c = run.Lcn; c < last; ++c) listed[static_cast<std::size_t>(c)] = true;
    }
    return true;
  });
  // NTFS clusters count from 0 at the volume's start, so the mapping needs no offset of 2.
  return FreeClusterArea(
      p.StartSector, p.SectorsPerCluster, 0, clusters,
      [&](std::uint64_t c) { return p.StartSector + c * p.SectorsPerCluster; },
      [&](std::uint64_t c) {
        return !listed[static_cast<std::size_t>(c)] && bitmap.ClusterFree(c);
      });
}

CarveArea SourceArea(const VolumeState& volume) { return WholeSourceArea(SourceSectors(volume)); }

}  // namespace velmora
