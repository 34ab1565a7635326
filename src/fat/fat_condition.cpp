#include "fat/fat_condition.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "fat/fat_entries.h"
#include "fat/fat_scanner.h"
#include "volume/cluster_claims.h"
#include "volume/tree_walk.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

// A multiple of 3 sectors: a request then holds whole 12-bit entry pairs, and whole words of the
// maps for every width.
constexpr std::uint64_t kRequestBytes = std::uint64_t{3} << 17;
constexpr std::uint64_t kMaxFatBytes = std::uint64_t{256} << 20;

// One request's part of one copy of the FAT, and which of its sectors could be read.
struct FatPart {
  std::vector<std::uint8_t> Bytes;
  std::vector<bool> Readable;
  bool All = false;

  void Read(const VolumeState& volume, std::uint64_t sector, std::size_t size) {
    Bytes.assign(size, 0);
    Readable.assign(size / kSectorSize, true);
    All = volume.ReadSectors(Bytes, sector);
    if (All) return;
    // A bad sector costs only the clusters it describes.
    All = true;
    for (std::size_t i = 0; i < Readable.size(); ++i) {
      const auto one = std::span(Bytes).subspan(i * kSectorSize, kSectorSize);
      Readable[i] = volume.ReadSectors(one, sector + i);
      if (!Readable[i]) {
        std::fill(one.begin(), one.end(), 0);
        All = false;
      }
    }
  }

  // Entry `local` (counted from the part's start) where every byte of it could be read and its
  // sector holds no value a FAT cannot hold.
  std::optional<std::uint32_t> Entry(unsigned bits, std::uint64_t local) const {
    const std::uint64_t at = FatEntryOffset(bits, local);
    const std::uint64_t last = at + FatEntryBytes(bits) - 1;
    if (last >= Bytes.size()) return std::nullopt;
    if (!All && (!Readable[at / kSectorSize] || !Readable[last / kSectorSize])) {
      return std::nullopt;
    }
    if (!Sound.empty() && (!Sound[at / kSectorSize] || !Sound[last / kSectorSize])) {
      return std::nullopt;
    }
    return DecodeFatEntry(Bytes, bits, local);
  }

  // Marks the sectors holding an entry no FAT writes (a cluster number past the last one, a
  // reserved value): bytes written over the FAT, so the other copy is to be asked there. `base`
  // is the part's first entry. Sound stays empty when every sector is.
  void FindDamage(const PartitionRecord& p, unsigned bits, std::uint64_t base,
                  std::uint64_t count) {
    Sound.clear();
    const std::uint32_t chainEnd = FatChainEnd(p);
    const std::uint32_t bad = chainEnd - 1;
    for (std::uint64_t k = 0; k < count; ++k) {
      if (base + k < 2) continue;  // the media byte and the end mark
      const std::uint64_t at = FatEntryOffset(bits, k);
      if (at + FatEntryBytes(bits) > Bytes.size()) break;
      const std::uint32_t v = *DecodeFatEntry(Bytes, bits, k);
      const bool possible =
          v == 0 || v >= bad || (base + k <= p.FatEntryCount && v >= 2 && v <= p.FatEntryCount);
      if (possible) continue;
      if (Sound.empty()) Sound.assign(Readable.size(), true);
      Sound[at / kSectorSize] = false;
      Sound[(at + FatEntryBytes(bits) - 1) / kSectorSize] = false;
    }
  }

  std::vector<bool> Sound;  // empty: every sector sound
};

}  // namespace

// Which clusters the FAT gives as taken, one bit each, and which it cannot tell; the FAT is
// read once through buffers of a request, its second copy beside it.
class FatTable {
 public:
  enum class Run { Free, Taken, Unknown };

  explicit FatTable(const VolumeState& volume) {
    const PartitionRecord& p = volume.Partition;
    const unsigned bits = FatEntryBits(p);
    std::uint64_t bytes = p.FatSectors != 0 ? p.FatSectors * kSectorSize
                                            : ((std::uint64_t{p.FatEntryCount} + 1) * bits + 7) / 8;
    // A damaged boot sector may claim a FAT far larger than the source: what lies past its end
    // cannot be read anyway.
    const std::uint64_t sourceBytes = volume.DeviceHandle ? volume.DeviceHandle->Size() : 0;
    const std::uint64_t fatStart = p.FatStartSector * kSectorSize;
    bytes = std::min({bytes, kMaxFatBytes, sourceBytes > fatStart ? sourceBytes - fatStart : 0});
    bytes = (bytes + kSectorSize - 1) / kSectorSize * kSectorSize;
    entries_ = bytes * 8 / bits;
    taken_.assign(static_cast<std::size_t>((entries_ + 63) / 64), 0);
    unknown_.assign(taken_.size(), 0);

    FatPart first;
    FatPart second;
    for (std::uint64_t at = 0; at < bytes; at += kRequestBytes) {
      const auto size = static_cast<std::size_t>(std::min(kRequestBytes, bytes - at));
      first.Read(volume, p.FatStartSector + at / kSectorSize, size);
      const bool twoCopies = p.Fat2StartSector != 0;
      if (twoCopies) second.Read(volume, p.Fat2StartSector + at / kSectorSize, size);
      const std::uint64_t base = at * 8 / bits;  // a multiple of 64
      const std::uint64_t count = std::min<std::uint64_t>(size * 8 / bits, entries_ - base);
      // Copies that agree byte for byte (the usual case) need no entry-by-entry merge.
      const bool one = first.All && (!twoCopies || (second.All && first.Bytes == second.Bytes));
      if (!one) {
        first.FindDamage(p, bits, base, count);
        if (twoCopies) second.FindDamage(p, bits, base, count);
      } else {
        first.Sound.clear();
      }
      for (std::uint64_t k = 0; k < count; ++k) {
        // A sound part is decoded directly: this loop runs once per cluster of the volume.
        const std::optional<std::uint32_t> entry =
            one ? DecodeFatEntry(first.Bytes, bits, k)
                : MergeFatEntries(first.Entry(bits, k),
                                  twoCopies ? second.Entry(bits, k) : std::nullopt);
        const std::uint64_t e = base + k;
        const std::uint64_t bit = std::uint64_t{1} << (e % 64);
        if (!entry) {
          unknown_[static_cast<std::size_t>(e / 64)] |= bit;
        } else if (*entry != 0) {
          taken_[static_cast<std::size_t>(e / 64)] |= bit;
        }
      }
    }
  }

  // The state of clusters [first, end): free when every entry is 0, else as the first entry that
  // is taken or cannot be told.
  Run State(std::uint64_t first, std::uint64_t end) const {
    if (first >= end) return Run::Free;
    if (end <= entries_ && !Any(unknown_, first, end))
      return Any(taken_, first, end) ? Run::Taken : Run::Free;
    for (std::uint64_t cluster = first; cluster < end; ++cluster) {
      if (cluster >= entries_ || Any(unknown_, cluster, cluster + 1)) return Run::Unknown;
      if (Any(taken_, cluster, cluster + 1)) return Run::Taken;
    }
    return Run::Free;
  }

 private:
  static bool Any(const std::vector<std::uint64_t>& map, std::uint64_t first, std::uint64_t end) {
    std::uint64_t word = first / 64;
    const std::uint64_t lastWord = (end - 1) / 64;
    const std::uint64_t lowMask = ~std::uint64_t{0} << (first % 64);
    const std::uint64_t highMask = ~std::uint64_t{0} >> (63 - (end - 1) % 64);
    if (word == lastWord) return (map[static_cast<std::size_t>(word)] & lowMask & highMask) != 0;
    if (map[static_cast<std::size_t>(word)] & lowMask) return true;
    for (++word; word < lastWord; ++word) {
      if (map[static_cast<std::size_t>(word)] != 0) return true;
    }
    return (map[static_cast<std::size_t>(lastWord)] & highMask) != 0;
  }

  std::vector<std::uint64_t> taken_;
  std::vector<std::uint64_t> unknown_;
  std::uint64_t entries_ = 0;
};

namespace {

// Both ways the content reader takes a file start at its first cluster: a taken first cluster
// is "overwritten". A free one ends its chain there, so a file of more than one cluster is read
// consecutively from it: a taken one among the clusters after it makes it "partial"; all free,
// nothing says the file lay in one piece ("unconfirmed"); only a file of one cluster is "intact".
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
  if (stop < end) return ItemCondition::Partial;
  return end - first > 1 ? ItemCondition::Unconfirmed : ItemCondition::Intact;
}

}  // namespace

FatConditions::FatConditions(const VolumeState& volume)
    : partition_(volume.Partition), table_(std::make_unique<FatTable>(volume)) {}

FatConditions::~FatConditions() = default;

bool FatConditions::ClusterFree(std::uint32_t cluster) const {
  return table_->State(cluster, std::uint64_t{cluster} + 1) == FatTable::Run::Free;
}

ItemCondition FatConditions::Judge(const RecoveredItem& item) const {
  return velmora::Judge(*table_, partition_, item);
}

void FatConditions::MarkConflicts(RecoveredItem* root) const {
  const PartitionRecord& p = partition_;
  const std::uint64_t clusterBytes = FatClusterBytes(p);
  if (clusterBytes == 0) return;
  ClusterClaims claims;
  WalkTree(root, [&](RecoveredItem* item, int) {
    if (item->IsInUse() || item->Key < 2) return true;
    if (item->IsFolder()) {
      claims.Add(nullptr, item->Key, 1);
      return true;
    }
    const ItemCondition condition = item->Condition();
    if (condition == ItemCondition::Overwritten || item->Size == 0) return true;
    std::uint64_t end = std::min<std::uint64_t>(
        std::uint64_t{item->Key} + (item->Size + clusterBytes - 1) / clusterBytes,
        std::uint64_t{p.FatEntryCount} + 1);
    // Past a cluster another file holds now, the run is not known to be this file's.
    if (condition == ItemCondition::Partial) {
      for (std::uint64_t c = std::uint64_t{item->Key} + 1; c < end; ++c) {
        if (table_->State(c, c + 1) != FatTable::Run::Free) {
          end = c;
          break;
        }
      }
    }
    if (end > item->Key) claims.Add(item, item->Key, end - item->Key);
    return true;
  });
  claims.MarkConflicts();
}

void JudgeFatItem(RecoveredItem& item, const FatConditions* conditions) {
  if (item.IsInUse()) {
    item.SetCondition(ItemCondition::Live);
  } else if (conditions) {
    item.SetCondition(conditions->Judge(item));
  }
}

}  // namespace velmora
