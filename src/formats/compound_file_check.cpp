#include <algorithm>
#include <optional>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

constexpr std::uint32_t kMaxRegular = 0xFFFFFFFAu;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFCu;
constexpr std::uint32_t kFatSector = 0xFFFFFFFDu;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kFree = 0xFFFFFFFFu;
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;
constexpr std::uint64_t kEntrySize = 128;
constexpr std::uint64_t kHeaderDifat = 109;

class CompoundWalk {
 public:
  explicit CompoundWalk(Bytes b) : b_(b) {}

  // The verdict on the header and every structure it leads to.
  ContentCheck Run();

 private:
  std::uint64_t SectorAt(std::uint32_t id) const { return (std::uint64_t{id} + 1) << shift_; }
  bool Present(std::uint32_t id) const { return Has(b_, SectorAt(id), sectorSize_); }
  std::uint64_t FatEntryAt(std::uint32_t id) const {
    return SectorAt(fat_[id / perSector_]) + std::uint64_t{4} * (id % perSector_);
  }
  std::uint32_t Fat(std::uint32_t id) const { return Le32(b_, FatEntryAt(id)); }

  // Follows a chain of sectors from start, each one present and used by no other chain;
  // sectors gets the chain. Returns where it fails, if it does.
  std::optional<std::uint64_t> Chain(std::uint32_t start, std::uint64_t pointedFrom,
                                     std::vector<std::uint32_t>& sectors);
  std::optional<std::uint64_t> MiniChain(std::uint32_t start, std::uint64_t pointedFrom,
                                         std::uint64_t count);

  Bytes b_;
  int shift_ = 9;
  std::uint64_t sectorSize_ = 512;
  std::uint32_t perSector_ = 128;
  std::vector<std::uint32_t> fat_;       // the FAT's own sectors
  std::vector<bool> used_;               // sectors claimed by some chain
  std::vector<std::uint32_t> miniFat_;   // the mini FAT's sectors
  std::vector<std::uint32_t> miniData_;  // the mini stream's sectors
  std::vector<bool> miniUsed_;
};

std::optional<std::uint64_t> CompoundWalk::Chain(std::uint32_t start, std::uint64_t pointedFrom,
                                                 std::vector<std::uint32_t>& sectors) {
  std::uint32_t id = start;
  std::uint64_t from = pointedFrom;
  while (id != kEndOfChain) {
    if (id >= used_.size() || used_[id]) return from;
    if (!Present(id)) return std::min<std::uint64_t>(SectorAt(id), b_.size());
    used_[id] = true;
    sectors.push_back(id);
    from = FatEntryAt(id);
    id = Fat(id);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> CompoundWalk::MiniChain(std::uint32_t start, std::uint64_t pointedFrom,
                                                     std::uint64_t count) {
  std::uint32_t id = start;
  std::uint64_t from = pointedFrom;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (id >= miniUsed_.size() || miniUsed_[id]) return from;
    // The mini sector must lie within the mini stream as the root entry sizes it.
    if (std::uint64_t{id} * 64 / sectorSize_ >= miniData_.size()) return from;
    miniUsed_[id] = true;
    from = SectorAt(miniFat_[id / perSector_]) + std::uint64_t{4} * (id % perSector_);
    id = Le32(b_, from);
  }
  if (id != kEndOfChain) return from;
  return std::nullopt;
}

ContentCheck CompoundWalk::Run() {
  const Bytes b = b_;
  if (!Has(b, 0, 512)) return ContentCheck::DamagedAt(b.size());
  const std::uint16_t major = Le16(b, 26);
  if (major != 3 && major != 4) return ContentCheck::DamagedAt(26);
  if (Le16(b, 28) != 0xFFFE) return ContentCheck::DamagedAt(28);
  shift_ = Le16(b, 30);
  if (shift_ != (major == 3 ? 9 : 12)) return ContentCheck::DamagedAt(30);
  if (Le16(b, 32) != 6) return ContentCheck::DamagedAt(32);
  if (Le32(b, 56) != 4096) return ContentCheck::DamagedAt(56);
  sectorSize_ = std::uint64_t{1} << shift_;
  perSector_ = static_cast<std::uint32_t>(sectorSize_ / 4);
  if (!Has(b, 0, sectorSize_)) return ContentCheck::DamagedAt(b.size());
  // The FAT's sectors: the first 109 named in the header, the rest in the DIFAT's chain. There
  // cannot be more of them than the bytes hold sectors.
  const std::uint32_t fatCount = Le32(b, 44);
  if (fatCount == 0) return ContentCheck::DamagedAt(44);
  if (fatCount > b.size() / sectorSize_) return ContentCheck::DamagedAt(b.size());
  std::vector<std::uint32_t> difat;
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(fatCount, kHeaderDifat); ++i)
    fat_.push_back(Le32(b, 76 + 4 * i));
  std::uint32_t next = Le32(b, 68);
  std::uint64_t pointedFrom = 68;
  while (fat_.size() < fatCount) {
    if (next > kMaxRegular || !Present(next))
      return ContentCheck::DamagedAt(
          next > kMaxRegular ? pointedFrom : std::min<std::uint64_t>(SectorAt(next), b.size()));
    if (std::find(difat.begin(), difat.end(), next) != difat.end())
      return ContentCheck::DamagedAt(pointedFrom);
    difat.push_back(next);
    const std::uint64_t at = SectorAt(next);
    for (std::uint32_t i = 0; i + 1 < perSector_ && fat_.size() < fatCount; ++i)
      fat_.push_back(Le32(b, at + 4 * i));
    pointedFrom = at + sectorSize_ - 4;
    next = Le32(b, pointedFrom);
  }
  for (std::size_t i = 0; i < fat_.size(); ++i) {
    const std::uint64_t entry = i < kHeaderDifat ? 76 + 4 * i : 68;
    if (fat_[i] > kMaxRegular) return ContentCheck::DamagedAt(entry);
    if (!Present(fat_[i])) return ContentCheck::DamagedAt(std::min(SectorAt(fat_[i]), b.size()));
  }
  const std::uint64_t entries = std::uint64_t{fatCount} * perSector_;
  used_.assign(entries, false);
  // The FAT and DIFAT sectors are marked as such in the FAT.
  for (const std::uint32_t id : fat_) {
    if (id >= entries || used_[id] || Fat(id) != kFatSector)
      return ContentCheck::DamagedAt(id >= entries ? 76 : FatEntryAt(id));
    used_[id] = true;
  }
  for (const std::uint32_t id : difat) {
    if (id >= entries || used_[id] || Fat(id) != kDifatSector)
      return ContentCheck::DamagedAt(id >= entries ? 68 : FatEntryAt(id));
    used_[id] = true;
  }
  // No chain may run into a sector the FAT calls free.
  for (std::uint32_t id = 0; id < entries; ++id) {
    const std::uint32_t value = Fat(id);
    if (value != kFree && value != kEndOfChain && value != kFatSector && value != kDifatSector &&
        (value > kMaxRegular || value >= entries || Fat(value) == kFree))
      return ContentCheck::DamagedAt(FatEntryAt(id));
  }

  std::vector<std::uint32_t> directory;
  if (const auto failed = Chain(Le32(b, 48), 48, directory))
    return ContentCheck::DamagedAt(*failed);
  if (directory.empty()) return ContentCheck::DamagedAt(48);
  const std::uint64_t perDirectorySector = sectorSize_ / kEntrySize;
  const std::uint64_t entryCount = directory.size() * perDirectorySector;
  const auto entryAt = [&](std::uint64_t i) {
    return SectorAt(directory[i / perDirectorySector]) + kEntrySize * (i % perDirectorySector);
  };
  const std::uint64_t root = entryAt(0);
  if (U8(b, root + 66) != 5) return ContentCheck::DamagedAt(root + 66);
  const auto streamSize = [&](std::uint64_t entry) -> std::uint64_t {
    return major == 3 ? Le32(b, entry + 120) : Le64(b, entry + 120);
  };

  // The mini stream (the root entry's data) and the mini FAT over it.
  const std::uint64_t miniSize = streamSize(root);
  if (miniSize > b.size()) return ContentCheck::DamagedAt(root + 120);
  if (miniSize != 0) {
    if (const auto failed = Chain(Le32(b, root + 116), root + 116, miniData_))
      return ContentCheck::DamagedAt(*failed);
    if (miniData_.size() != (miniSize + sectorSize_ - 1) / sectorSize_)
      return ContentCheck::DamagedAt(root + 120);
  }
  if (Le32(b, 64) != 0) {
    if (const auto failed = Chain(Le32(b, 60), 60, miniFat_))
      return ContentCheck::DamagedAt(*failed);
    if (miniFat_.size() != Le32(b, 64)) return ContentCheck::DamagedAt(64);
  }
  miniUsed_.assign(miniFat_.size() * perSector_, false);

  for (std::uint64_t i = 1; i < entryCount; ++i) {
    const std::uint64_t entry = entryAt(i);
    const std::uint8_t type = b[entry + 66];
    if (type == 0) continue;
    const std::uint16_t nameLength = Le16(b, entry + 64);
    if ((type != 1 && type != 2) || nameLength > 64 || nameLength % 2 != 0)
      return ContentCheck::DamagedAt(entry + 64);
    for (const std::uint64_t link : {68u, 72u, 76u}) {
      const std::uint32_t to = Le32(b, entry + link);
      if (to != kNoStream && to >= entryCount) return ContentCheck::DamagedAt(entry + link);
    }
    if (type != 2) continue;
    const std::uint64_t size = streamSize(entry);
    if (size == 0) continue;
    const std::uint32_t start = Le32(b, entry + 116);
    if (size < 4096) {
      if (const auto failed = MiniChain(start, entry + 116, (size + 63) / 64))
        return ContentCheck::DamagedAt(*failed);
      continue;
    }
    if (size > b.size()) return ContentCheck::DamagedAt(entry + 120);
    std::vector<std::uint32_t> sectors;
    if (const auto failed = Chain(start, entry + 116, sectors))
      return ContentCheck::DamagedAt(*failed);
    if (sectors.size() != (size + sectorSize_ - 1) / sectorSize_)
      return ContentCheck::DamagedAt(entry + 120);
  }
  // The file ends with the last sector anything uses.
  std::uint64_t last = 0;
  for (std::uint64_t id = 0; id < used_.size(); ++id) {
    if (used_[id]) last = id;
  }
  return ContentCheck::Valid(SectorAt(static_cast<std::uint32_t>(last)) + sectorSize_);
}

}  // namespace

// The compound file of the old Office documents: its header, the FAT found through the DIFAT,
// every chain (directory, mini stream, mini FAT, each stream) followed to its end, of the length
// its size gives and crossing no other. The streams' contents are not read.
ContentCheck CheckCompoundFile(Bytes b) {
  static constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (std::size_t i = 0; i < 8; ++i) {
    if (i >= b.size()) return i < 4 ? ContentCheck::NotThisFormat() : ContentCheck::DamagedAt(i);
    if (b[i] != kSignature[i])
      return i < 4 ? ContentCheck::NotThisFormat() : ContentCheck::DamagedAt(i);
  }
  return CompoundWalk(b).Run();
}

}  // namespace velmora
