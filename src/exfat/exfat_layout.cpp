/*
 * Translates exFAT cluster numbers to sectors, follows cluster chains through the FAT, and uses
 * the allocation bitmap to judge whether given clusters have been reused. The FAT reader feeds the
 * chain walk, which in turn locates the bitmap's own clusters; judging needs a bitmap loaded
 * beforehand. Cluster numbers start at 2, and FatEntryCount is the bound they must stay below.
 * Damaged values shorten a chain or leave the bitmap empty instead of raising an error.
 */
#include "exfat/exfat_layout.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "volume/little_endian.h"

namespace velmora {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFF;
constexpr std::uint64_t kMaxBitmapBytes = (std::uint64_t{0xFFFFFFF5} + 7) / 8;

}  // namespace

std::uint64_t ExfatClusterBytes(const PartitionRecord& p) {
  return std::uint64_t{p.SectorsPerCluster} * kSectorSize;
}

std::uint64_t ExfatClusterSector(const PartitionRecord& p, std::uint64_t cluster) {
  // RootDirSector is where cluster 2 begins: with 8 sectors per cluster, cluster 5 starts 24
  // sectors later. A number below 2 would wrap round, so callers must rule it out first.
  return p.RootDirSector + (cluster - 2) * p.SectorsPerCluster;
}

std::uint64_t ExfatClusterEnd(const VolumeState& volume) {
  const PartitionRecord& p = volume.Partition;
  const std::uint64_t sourceSectors =
      volume.DeviceHandle ? volume.DeviceHandle->Size() / kSectorSize : 0;
  // An end of 2 means no usable cluster; returning here also avoids a division by zero and an
  // unsigned underflow below.
  if (p.SectorsPerCluster == 0 || sourceSectors <= p.RootDirSector) return 2;
  const std::uint64_t inSource = 2 + (sourceSectors - p.RootDirSector) / p.SectorsPerCluster;
  return std::min<std::uint64_t>(inSource, p.FatEntryCount);
}

bool ExfatFatReader::Next(std::uint32_t cluster, std::uint32_t& next) {
  const PartitionRecord& p = volume_.Partition;
  // A FAT sector holds 128 four-byte entries: cluster 300 is entry 44 of the FAT's sector 2.
  const std::uint64_t sector = p.FatStartSector + cluster / 128;
  const std::uint64_t blockSector = sector / kBlockSectors * kBlockSectors;
  if (blockSector != blockSector_) {
    block_.assign(kBlockSectors * kSectorSize, 0);
    blockSector_ = blockSector;
    // The outcome is kept with the block, so a failed block is not read whole again while it stays
    // the current one.
    readable_ = volume_.ReadSectors(block_, blockSector);
  }
  const std::uint64_t at = (sector - blockSector) * kSectorSize + std::uint64_t{cluster % 128} * 4;
  if (!readable_) {
    // One bad sector of the block costs only its own entries.
    std::array<std::uint8_t, kSectorSize> one{};
    if (!volume_.ReadSectors(one, sector)) return false;
    next = le32(one, std::size_t{cluster % 128} * 4);
    return true;
  }
  next = le32(block_, static_cast<std::size_t>(at));
  return true;
}

ExfatChain FollowExfatChain(ExfatFatReader& fat, const PartitionRecord& p, std::uint32_t first,
                            std::uint64_t limit) {
  ExfatChain chain;
  if (first < 2 || first >= p.FatEntryCount || limit == 0) return chain;
  limit = std::min<std::uint64_t>(limit, p.FatEntryCount);
  chain.Clusters.push_back(first);
  // Brent's cycle check: a damaged FAT may point back into its own chain.
  std::uint32_t saved = first;
  std::uint64_t power = 1;
  std::uint64_t steps = 0;
  bool looped = false;
  while (chain.Clusters.size() < limit) {
    std::uint32_t next = 0;
    if (!fat.Next(chain.Clusters.back(), next)) break;
    if (next == kEndOfChain) {
      chain.EndOfChain = true;
      break;
    }
    if (next < 2 || next >= p.FatEntryCount) break;
    if (next == saved) {
      looped = true;
      break;
    }
    chain.Clusters.push_back(next);
    // The saved cluster moves forward after 1, 2, 4 and so on steps, so it ends up inside any loop
    // and is met again without storing a set during the walk.
    if (++steps == power) {
      saved = next;
      power *= 2;
      steps = 0;
    }
  }
  // Repeats may already be in the list: 5, 6, 7, 8, 9 and back to 7 is noticed only at the second
  // 8, leaving 5, 6, 7, 8, 9, 7, which is cut to five clusters here.
  if (looped || chain.Clusters.size() >= limit) {
    std::unordered_set<std::uint32_t> seen;
    seen.reserve(chain.Clusters.size());
    std::size_t keep = 0;
    while (keep < chain.Clusters.size() && seen.insert(chain.Clusters[keep]).second) ++keep;
    if (keep < chain.Clusters.size()) {
      chain.Clusters.resize(keep);
      chain.EndOfChain = false;
    }
  }
  return chain;
}

void AllocationBitmap::Load(const VolumeState& volume, ExfatFatReader& fat,
                            std::uint32_t firstCluster, std::uint64_t length) {
  const PartitionRecord& p = volume.Partition;
  // Cleared first, so each early return leaves an empty bitmap that answers Unknown for every
  // cluster.
  bits_.clear();
  const std::uint64_t clusterBytes = ExfatClusterBytes(p);
  if (clusterBytes == 0 || p.FatEntryCount < 3) return;
  // One bit per cluster, rounded up to bytes: a FatEntryCount of 1002 means 1000 clusters and at
  // least 125 bytes.
  if (length < (std::uint64_t{p.FatEntryCount} - 2 + 7) / 8) return;
  // Only the clusters the source holds: a damaged count may claim far more.
  const std::uint64_t needed = (ExfatClusterEnd(volume) - 2 + 7) / 8;
  if (needed == 0 || needed > kMaxBitmapBytes) return;
  const std::uint64_t clusters = (needed + clusterBytes - 1) / clusterBytes;
  ExfatChain chain = FollowExfatChain(fat, p, firstCluster, clusters);
  // When the FAT gives too short a chain, the bitmap is taken to lie in consecutive clusters from
  // the first.
  if (chain.Clusters.size() < clusters) {
    chain.Clusters.clear();
    for (std::uint64_t i = 0; i < clusters; ++i) {
      chain.Clusters.push_back(static_cast<std::uint32_t>(firstCluster + i));
    }
  }
  const std::uint64_t end = ExfatClusterEnd(volume);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(clusters * clusterBytes), 0);
  for (std::size_t i = 0; i < chain.Clusters.size(); ++i) {
    // One bad cluster drops the whole bitmap; keeping the zeros in its place would report those
    // clusters as free.
    if (chain.Clusters[i] < 2 || chain.Clusters[i] >= end) return;
    const auto part = std::span(bits).subspan(static_cast<std::size_t>(i * clusterBytes),
                                              static_cast<std::size_t>(clusterBytes));
    if (!volume.ReadSectors(part, ExfatClusterSector(p, chain.Clusters[i]))) return;
  }
  bits.resize(static_cast<std::size_t>(needed));
  bits_ = std::move(bits);
}

AllocationBitmap::State AllocationBitmap::Cluster(std::uint64_t cluster) const {
  if (cluster < 2) return State::Unknown;
  const std::uint64_t bit = cluster - 2;
  if (bit / 8 >= bits_.size()) return State::Unknown;
  // Bits run from the lowest up: cluster 12 is bit 10, so bit 2 of byte 1.
  return (bits_[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1 ? State::Taken : State::Free;
}

ItemCondition JudgeExfatClusters(const AllocationBitmap& bitmap,
                                 const std::vector<std::uint32_t>& clusters) {
  // The first cluster decides most: if taken, the result is Overwritten whatever follows. Free,
  // taken, free gives Partial, while an Unknown state after a free first cluster gives Unknown
  // even if a taken one came between.
  if (!bitmap.Loaded()) return ItemCondition::Unknown;
  if (clusters.empty()) return ItemCondition::Intact;
  bool anyTaken = false;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const AllocationBitmap::State state = bitmap.Cluster(clusters[i]);
    if (state == AllocationBitmap::State::Unknown) return ItemCondition::Unknown;
    if (state == AllocationBitmap::State::Taken) {
      if (i == 0) return ItemCondition::Overwritten;
      anyTaken = true;
    }
  }
  return anyTaken ? ItemCondition::Partial : ItemCondition::Intact;
}

}  // namespace velmora
