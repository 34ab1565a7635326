#include "fat/fat_condition.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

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
    // A damaged boot sector may claim a FAT far larger than the source: what lies past its end
    // cannot be read anyway.
    const std::uint64_t sourceBytes =
        VolumeContext.DeviceHandle ? VolumeContext.DeviceHandle->Size() : 0;
    const std::uint64_t fatStart = p.FatStartSector * kSectorSize;
    bytes = std::min({bytes, kMaxFatBytes, sourceBytes > fatStart ? sourceBytes - fatStart : 0});
    bytes = (bytes + kSectorSize - 1) / kSectorSize * kSectorSize;
    bytes_.resize(static_cast<std::size_t>(bytes), 0);
    for (std::uint64_t at = 0; at < bytes; at += kRequestBytes) {
      const auto part =
          std::span(bytes_).subspan(static_cast<std::size_t>(at),
                                    static_cast<std::size_t>(std::min(kRequestBytes, bytes - at)));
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

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<bool> readable_;
  std::uint32_t entries_ = 0;
  bool fat32_ = false;
};

namespace {

const FatTable* activeTable = nullptr;

// Both ways the content reader takes a file start at its first cluster: a taken first cluster
// is "overwritten". A free one ends its chain there, so a file of more than one cluster is read
// consecutively from it, and the clusters after it decide between "intact" and "partial".
ItemCondition Judge(const FatTable& fat, const RecoveredItem& item) {
  const std::uint64_t clusterBytes = FatClusterBytes();
  if (item.Size == 0 || clusterBytes == 0) return ItemCondition::Unknown;
  const auto first = fat.Entry(item.Key);
  if (!first) return ItemCondition::Unknown;
  if (*first != 0) return ItemCondition::Overwritten;
  const std::uint64_t needed = (item.Size + clusterBytes - 1) / clusterBytes;
  const std::uint64_t last = VolumeContext.Partition.FatEntryCount;
  for (std::uint64_t c = std::uint64_t{item.Key} + 1; c < item.Key + needed; ++c) {
    // Past the last cluster the reader finds none at all: that part of the content is gone.
    if (c > last) return ItemCondition::Partial;
    const auto entry = fat.Entry(c);
    if (!entry) return ItemCondition::Unknown;
    if (*entry != 0) return ItemCondition::Partial;
  }
  return ItemCondition::Intact;
}

}  // namespace

FatConditions::FatConditions() : table_(std::make_unique<FatTable>()) {
  activeTable = table_.get();
}

FatConditions::~FatConditions() { activeTable = nullptr; }

void JudgeFatItem(RecoveredItem& item) {
  if (item.IsInUse()) {
    item.SetCondition(ItemCondition::Live);
  } else if (activeTable) {
    item.SetCondition(Judge(*activeTable, item));
  }
}

}  // namespace velmora
