#include "fat/fat_condition.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "fat/fat_content.h"
#include "fat/fat_scanner.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

constexpr std::uint64_t kRequestBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kMaxFatBytes = std::uint64_t{256} << 20;

}  // namespace

// The first FAT in memory; the parts that could not be read are remembered per request.
class FatTable {
 public:
  FatTable() {
    const PartitionRecord& p = VolumeContext.Partition;
    fat32_ = p.FileSystem == FS_FAT32;
    const std::uint64_t width = fat32_ ? 4 : 2;
    std::uint64_t bytes = (std::uint64_t{p.FatEntryCount} + 1) * width;
    if (p.Fat2StartSector > p.FatStartSector) {
      bytes = std::min(bytes, (p.Fat2StartSector - p.FatStartSector) * kSectorSize);
    }
    bytes = std::min(bytes, kMaxFatBytes);
    bytes = (bytes + kSectorSize - 1) / kSectorSize * kSectorSize;
    bytes_.resize(static_cast<std::size_t>(bytes), 0);
    for (std::uint64_t at = 0; at < bytes; at += kRequestBytes) {
      const auto part = std::span(bytes_).subspan(
          static_cast<std::size_t>(at), static_cast<std::size_t>(std::min(kRequestBytes, bytes - at)));
      readable_.push_back(ReadSectors(part, p.FatStartSector + at / kSectorSize));
    }
    entries_ = static_cast<std::uint32_t>(bytes / width);
  }

  // The entry of `cluster`: 0 when free; none when it cannot be told.
  std::optional<std::uint32_t> Entry(std::uint64_t cluster) const {
    if (cluster >= entries_) return std::nullopt;
    const std::uint64_t at = cluster * (fat32_ ? 4 : 2);
    if (!readable_[static_cast<std::size_t>(at / kRequestBytes)]) return std::nullopt;
    return fat32_ ? le32(bytes_, static_cast<std::size_t>(at)) & 0x0FFFFFFF
                  : le16(bytes_, static_cast<std::size_t>(at));
  }
  bool Fat32() const { return fat32_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<bool> readable_;
  std::uint32_t entries_ = 0;
  bool fat32_ = false;
};

namespace {

const FatTable* activeTable = nullptr;

// The clusters the content reader takes for `item`: its chain when that fits the size, else
// consecutive clusters from the first one.
void ClustersToRead(const FatTable& fat, const RecoveredItem& item, std::uint64_t needed,
                    std::vector<std::uint64_t>& clusters) {
  const std::uint32_t endOfChain = fat.Fat32() ? 0x0FFFFFF8 : 0xFFF8;
  const std::uint32_t last = VolumeContext.Partition.FatEntryCount;
  clusters.clear();
  clusters.push_back(item.Key);
  // A chain longer than the file cannot fit, which also ends any loop.
  while (clusters.size() <= needed) {
    const auto next = fat.Entry(clusters.back());
    if (!next || *next == 0 || *next >= endOfChain || *next < 2 || *next > last) break;
    clusters.push_back(*next);
  }
  if (ChainFitsSize(clusters.size(), FatClusterBytes(), item.Size)) return;
  clusters.clear();
  for (std::uint64_t i = 0; i < needed; ++i) clusters.push_back(std::uint64_t{item.Key} + i);
}

ItemCondition Judge(const FatTable& fat, const RecoveredItem& item,
                    std::vector<std::uint64_t>& clusters) {
  const std::uint64_t clusterBytes = FatClusterBytes();
  if (item.Size == 0 || clusterBytes == 0) return ItemCondition::Unknown;
  ClustersToRead(fat, item, (item.Size + clusterBytes - 1) / clusterBytes, clusters);
  bool someTaken = false;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const auto entry = fat.Entry(clusters[i]);
    // Past the FAT the reader finds no cluster at all: that part of the content is gone.
    if (!entry && clusters[i] <= VolumeContext.Partition.FatEntryCount) {
      return ItemCondition::Unknown;
    }
    if (!entry || *entry != 0) {
      if (i == 0) return ItemCondition::Overwritten;
      someTaken = true;
    }
  }
  return someTaken ? ItemCondition::Partial : ItemCondition::Intact;
}

}  // namespace

FatConditions::FatConditions() : table_(std::make_unique<FatTable>()) { activeTable = table_.get(); }

FatConditions::~FatConditions() { activeTable = nullptr; }

void JudgeFatItem(RecoveredItem& item) {
  // One list for all the calls of a walk, which judges one file after another.
  thread_local std::vector<std::uint64_t> clusters;
  if (item.IsInUse()) {
    item.SetCondition(ItemCondition::Live);
  } else if (activeTable) {
    item.SetCondition(Judge(*activeTable, item, clusters));
  }
}

}  // namespace velmora
