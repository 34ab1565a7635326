#include "fat/fat_condition.h"

#include <algorithm>
#include <span>
#include <vector>

#include "fat/fat_scanner.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

constexpr std::uint64_t kRequestBytes = std::uint64_t{1} << 18;
constexpr std::uint64_t kMaxFatBytes = std::uint64_t{256} << 20;

}  // namespace

// Which clusters the first FAT gives as taken, one bit each; the FAT is read once through one
// buffer of a request. The sectors that could not be read are remembered.
class FatTable {
 public:
  enum class Run { Free, Taken, Unknown };

  explicit FatTable(const VolumeState& volume) {
    const PartitionRecord& p = volume.Partition;
    const bool fat32 = p.FileSystem == FS_FAT32;
    const std::uint64_t width = fat32 ? 4 : 2;
    std::uint64_t bytes = (std::uint64_t{p.FatEntryCount} + 1) * width;
    if (p.Fat2StartSector > p.FatStartSector) {
      bytes = std::min(bytes, (p.Fat2StartSector - p.FatStartSector) * kSectorSize);
    }
    // A damaged boot sector may claim a FAT far larger than the source: what lies past its end
    // cannot be read anyway.
    const std::uint64_t sourceBytes = volume.DeviceHandle ? volume.DeviceHandle->Size() : 0;
    const std::uint64_t fatStart = p.FatStartSector * kSectorSize;
    bytes = std::min({bytes, kMaxFatBytes, sourceBytes > fatStart ? sourceBytes - fatStart : 0});
    bytes = (bytes + kSectorSize - 1) / kSectorSize * kSectorSize;
    entries_ = bytes / width;
    entriesPerSector_ = kSectorSize / width;
    taken_.assign(static_cast<std::size_t>((entries_ + 63) / 64), 0);
    readable_.assign(static_cast<std::size_t>(bytes / kSectorSize), true);

    // Requests and sectors hold whole words of the map (128 or 256 entries a sector).
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(kRequestBytes, bytes)));
    for (std::uint64_t at = 0; at < bytes; at += kRequestBytes) {
      const auto part =
          std::span(buffer).first(static_cast<std::size_t>(std::min(kRequestBytes, bytes - at)));
      const std::uint64_t sector = p.FatStartSector + at / kSectorSize;
      if (volume.ReadSectors(part, sector)) {
        MarkTaken(part, at / width / 64, fat32);
        continue;
      }
      // A bad sector costs only the clusters it describes.
      for (std::size_t off = 0; off < part.size(); off += kSectorSize) {
        const auto one = part.subspan(off, kSectorSize);
        if (volume.ReadSectors(one, sector + off / kSectorSize)) {
          MarkTaken(one, (at + off) / width / 64, fat32);
        } else {
          readable_[static_cast<std::size_t>((at + off) / kSectorSize)] = false;
        }
      }
    }
  }

  // The state of clusters [first, end): free when every entry is 0, else as the first entry that
  // is taken or cannot be told.
  Run State(std::uint64_t first, std::uint64_t end) const {
    if (first >= end) return Run::Free;
    if (end <= entries_ && Readable(first, end))
      return AnyTaken(first, end) ? Run::Taken : Run::Free;
    for (std::uint64_t cluster = first; cluster < end; ++cluster) {
      if (cluster >= entries_ || !Readable(cluster, cluster + 1)) return Run::Unknown;
      if (AnyTaken(cluster, cluster + 1)) return Run::Taken;
    }
    return Run::Free;
  }

 private:
  // Sets the bits of the entries in `part` that are not 0, from word `word` on.
  void MarkTaken(std::span<const std::uint8_t> part, std::uint64_t word, bool fat32) {
    const std::size_t width = fat32 ? 4 : 2;
    const std::size_t count = part.size() / width;
    for (std::size_t first = 0; first < count; first += 64, ++word) {
      const std::size_t n = std::min<std::size_t>(64, count - first);
      std::uint64_t bits = 0;
      if (fat32) {
        for (std::size_t k = 0; k < n; ++k) {
          bits |= std::uint64_t{(le32(part, (first + k) * 4) & 0x0FFFFFFF) != 0} << k;
        }
      } else {
        for (std::size_t k = 0; k < n; ++k) {
          bits |= std::uint64_t{le16(part, (first + k) * 2) != 0} << k;
        }
      }
      taken_[static_cast<std::size_t>(word)] = bits;
    }
  }

  bool Readable(std::uint64_t first, std::uint64_t end) const {
    for (std::uint64_t sector = first / entriesPerSector_; sector <= (end - 1) / entriesPerSector_;
         ++sector) {
      if (!readable_[static_cast<std::size_t>(sector)]) return false;
    }
    return true;
  }

  bool AnyTaken(std::uint64_t first, std::uint64_t end) const {
    std::uint64_t word = first / 64;
    const std::uint64_t lastWord = (end - 1) / 64;
    const std::uint64_t lowMask = ~std::uint64_t{0} << (first % 64);
    const std::uint64_t highMask = ~std::uint64_t{0} >> (63 - (end - 1) % 64);
    if (word == lastWord) return (taken_[static_cast<std::size_t>(word)] & lowMask & highMask) != 0;
    if (taken_[static_cast<std::size_t>(word)] & lowMask) return true;
    for (++word; word < lastWord; ++word) {
      if (taken_[static_cast<std::size_t>(word)] != 0) return true;
    }
    return (taken_[static_cast<std::size_t>(lastWord)] & highMask) != 0;
  }

  std::vector<std::uint64_t> taken_;
  std::vector<bool> readable_;
  std::uint64_t entries_ = 0;
  std::uint64_t entriesPerSector_ = 1;
};

namespace {

// Both ways the content reader takes a file start at its first cluster: a taken first cluster
// is "overwritten". A free one ends its chain there, so a file of more than one cluster is read
// consecutively from it, and the clusters after it decide between "intact" and "partial".
ItemCondition Judge(const FatTable& fat, const PartitionRecord& p, const RecoveredItem& item) {
  using Run = FatTable::Run;
  const std::uint64_t clusterBytes = FatClusterBytes(p);
  if (item.Size == 0 || clusterBytes == 0) return ItemCondition::Unknown;
  const std::uint64_t first = item.Key;
  switch (fat.State(first, first + 1)) {
    case Run::Unknown:
      return ItemCondition::Unknown;
    case Run::Taken:
      return ItemCondition::Overwritten;
    case Run::Free:
      break;
  }
  // Past the last cluster the reader finds none at all: that part of the content is gone.
  const std::uint64_t end = first + (item.Size + clusterBytes - 1) / clusterBytes;
  const std::uint64_t stop = std::max(first + 1, std::min(end, std::uint64_t{p.FatEntryCount} + 1));
  switch (fat.State(first + 1, stop)) {
    case Run::Unknown:
      return ItemCondition::Unknown;
    case Run::Taken:
      return ItemCondition::Partial;
    case Run::Free:
      break;
  }
  return stop < end ? ItemCondition::Partial : ItemCondition::Intact;
}

}  // namespace

FatConditions::FatConditions(const VolumeState& volume)
    : partition_(volume.Partition), table_(std::make_unique<FatTable>(volume)) {}

FatConditions::~FatConditions() = default;

ItemCondition FatConditions::Judge(const RecoveredItem& item) const {
  return velmora::Judge(*table_, partition_, item);
}

void JudgeFatItem(RecoveredItem& item, const FatConditions* conditions) {
  if (item.IsInUse()) {
    item.SetCondition(ItemCondition::Live);
  } else if (conditions) {
    item.SetCondition(conditions->Judge(item));
  }
}

}  // namespace velmora
