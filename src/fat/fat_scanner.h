// FAT12/FAT16/FAT32 directories into recovered items: the folder walk, the cluster sweep of a lost
// partition, and the FAT chain walk the content reader shares.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "fat/fat_condition.h"
#include "volume/file_time.h"
#include "volume/recovered_tree.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

namespace velmora {

// Follows the FAT of `volume` from `firstCluster` into `chain` (replaced, first cluster first).
// Ends at a free or end-of-chain entry, an impossible cluster number, a loop, or after
// FatEntryCount clusters. False when a FAT sector could not be read (the clusters gathered so
// far stay).
bool BuildClusterChain(const VolumeState& volume, std::uint32_t firstCluster,
                       std::vector<std::uint32_t>& chain);
// First sector of data cluster `cluster` (2 or more).
std::uint64_t FatClusterSector(const PartitionRecord& partition, std::uint32_t cluster);
// Bytes in one cluster.
std::uint32_t FatClusterBytes(const PartitionRecord& partition);

// One scan of a FAT volume into a tree: the folder walk, the cluster sweep of a lost partition,
// and what they keep between them. Lives for one scan, on the scan's thread.
class FatScanner {
 public:
  // Files the scanner makes are judged through `conditions` when given (see JudgeFatItem).
  FatScanner(const VolumeState& volume, RecoveredTree& tree,
             const FatConditions* conditions = nullptr)
      : volume_(volume), tree_(tree), conditions_(conditions) {}

  // Reads the folder's directory through its chain and makes items of its entries.
  void ReadFolder(RecoveredItem* folder, bool deletedOnly);
  // Parses one buffer of directory entries of `folder`. `longName` carries a long name that is
  // still being assembled from one buffer to the next. Returns 0 when the buffer was used up,
  // 1 when the directory ended.
  int ParseDirectoryBuffer(std::span<const std::uint8_t> buffer, RecoveredItem* folder,
                           std::u16string& longName, bool deletedOnly);
  // Lost partitions: every cluster that starts with "." and ".." becomes a "#<cluster>" folder
  // hung under its ".." cluster.
  void SweepFolderClusters(WorkerPage& page);
  // Lost partitions, after the walk: clusters the sweep found that go on a directory without
  // starting one (a later cluster of a folder) and that no folder's reading reached list their
  // entries under a "#<cluster>" folder at the root.
  void ListLostDirectoryClusters(WorkerPage& page);
  // Reads `folder` and all folders below it, reporting file progress. Returns WorkerActive at
  // the end (0: stopped).
  std::uint32_t WalkFatFolders(RecoveredItem* folder, WorkerPage& page, bool deletedOnly);

  // Files passed and files met by WalkFatFolders, which counts on from where they stand; the
  // page shows their ratio.
  std::uint64_t ProgressCount = 0;
  std::uint64_t ProgressTotal = 0;

 private:
  std::uint64_t EntryModifiedTime(std::span<const std::uint8_t> entry);

  const VolumeState& volume_;
  RecoveredTree& tree_;
  const FatConditions* conditions_;
  // Directory clusters the folder walk read, and clusters the sweep found that go on a
  // directory without starting one; those of the second kind that no folder read are lost
  // folders' parts.
  std::unordered_set<std::uint32_t> DirectoryClustersRead;
  std::vector<std::uint32_t> ContinuationClusters;
  DosDayCache days_;
};

}  // namespace velmora
