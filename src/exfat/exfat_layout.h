// The exFAT cluster heap, FAT chains and allocation bitmap, shared by the scan and the content
// reader.
#pragma once

#include <cstdint>
#include <vector>

#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

// Item flag (in the bits the file system's own record flags use): the content is the run of
// consecutive clusters from the first one, not the FAT chain; NoFatChain files, and deleted files
// whose chain is gone or no longer agrees with the allocation bitmap.
inline constexpr std::uint8_t kExfatContiguous = 0x04;
// Item flag: a deleted chained file whose chain is gone: its content is the free clusters from
// the first one on, the ones other files hold passed over; SectorList holds ValidDataLength and
// then each run as first cluster and count.
inline constexpr std::uint8_t kExfatFreeClusters = 0x08;

// The largest directory exFAT allows; nothing longer is read as one.
inline constexpr std::uint64_t kExfatMaxDirectoryBytes = std::uint64_t{256} << 20;

std::uint64_t ExfatClusterBytes(const PartitionRecord& partition);
// First sector of heap cluster `cluster` (2 or more).
std::uint64_t ExfatClusterSector(const PartitionRecord& partition, std::uint64_t cluster);
// One past the last cluster whose bytes lie in the heap and in the source.
std::uint64_t ExfatClusterEnd(const VolumeState& volume);

// Entries of the active FAT, read 64 KiB at a time: a walk meets neighbouring entries.
class ExfatFatReader {
 public:
  explicit ExfatFatReader(const VolumeState& volume) : volume_(volume) {}
  // The entry of `cluster`; false when its FAT sector cannot be read.
  bool Next(std::uint32_t cluster, std::uint32_t& next);

 private:
  static constexpr std::uint64_t kBlockSectors = 128;
  const VolumeState& volume_;
  std::vector<std::uint8_t> block_;
  std::uint64_t blockSector_ = ~std::uint64_t{0};
  bool readable_ = false;
};

// Follows the FAT from `first` for at most `limit` clusters. Ends at the end-of-chain mark, a
// free, bad or impossible entry, a FAT sector that cannot be read, or a loop (the clusters up to
// the first repeat stay).
struct ExfatChain {
  std::vector<std::uint32_t> Clusters;
  bool EndOfChain = false;  // ended at the end-of-chain mark
};
ExfatChain FollowExfatChain(ExfatFatReader& fat, const PartitionRecord& partition,
                            std::uint32_t first, std::uint64_t limit);

// The allocation bitmap, read whole once: one bit per heap cluster.
class AllocationBitmap {
 public:
  enum class State { Free, Taken, Unknown };

  AllocationBitmap() = default;
  // Reads `length` bytes of bitmap from `firstCluster` (through its chain, else consecutively).
  void Load(const VolumeState& volume, ExfatFatReader& fat, std::uint32_t firstCluster,
            std::uint64_t length);
  bool Loaded() const { return !bits_.empty(); }
  State Cluster(std::uint64_t cluster) const;

 private:
  std::vector<std::uint8_t> bits_;
};

// The condition of a deleted file whose content lies in `clusters`: intact when all are free,
// overwritten when the first is taken, partial when another one is; unknown without a bitmap.
ItemCondition JudgeExfatClusters(const AllocationBitmap& bitmap,
                                 const std::vector<std::uint32_t>& clusters);

}  // namespace velmora
