#include "fat/fat_entries.h"

#include "volume/little_endian.h"

namespace velmora {

unsigned FatEntryBits(const PartitionRecord& p) {
  return p.FileSystem == FS_FAT32 ? 32 : p.FileSystem == FS_FAT12 ? 12 : 16;
}

std::uint32_t FatChainEnd(const PartitionRecord& p) {
  switch (FatEntryBits(p)) {
    case 12:
      return 0xFF8;
    case 16:
      return 0xFFF8;
    default:
      return 0x0FFFFFF8;
  }
}

namespace {

// The entry whose bytes start at `at` in `bytes`; `odd` for an odd cluster.
std::uint32_t DecodeAt(std::span<const std::uint8_t> bytes, std::size_t at, unsigned bits,
                       bool odd) {
  switch (bits) {
    case 12: {
      // Even clusters take the low 12 bits of their two bytes, odd ones the high 12.
      const std::uint16_t v = le16(bytes, at);
      return odd ? v >> 4 : v & 0x0FFF;
    }
    case 16:
      return le16(bytes, at);
    default:
      return le32(bytes, at) & 0x0FFFFFFF;
  }
}

}  // namespace

std::optional<std::uint32_t> DecodeFatEntry(std::span<const std::uint8_t> fat, unsigned bits,
                                            std::uint64_t cluster) {
  const std::uint64_t at = FatEntryOffset(bits, cluster);
  if (at + FatEntryBytes(bits) > fat.size()) return std::nullopt;
  return DecodeAt(fat, static_cast<std::size_t>(at), bits, (cluster & 1) != 0);
}

std::optional<std::uint32_t> MergeFatEntries(std::optional<std::uint32_t> first,
                                             std::optional<std::uint32_t> second) {
  if (!first) return second;
  if (!second || *first == *second) return first;
  if (*second == 0) return first;
  return second;
}

FatEntryReader::FatEntryReader(const VolumeState& volume)
    : volume_(volume), bits_(FatEntryBits(volume.Partition)) {
  first_.Start = volume.Partition.FatStartSector;
  second_.Start = volume.Partition.Fat2StartSector;
}

std::optional<std::uint32_t> FatEntryReader::Read(Copy& copy, std::uint32_t cluster) {
  const std::uint64_t at = FatEntryOffset(bits_, cluster);
  const std::uint64_t sector = at / kSectorSize;
  const auto local = static_cast<std::size_t>(at % kSectorSize);
  const std::span<std::uint8_t> head = std::span(copy.Bytes).first(kSectorSize);
  const std::span<std::uint8_t> next = std::span(copy.Bytes).subspan(kSectorSize);
  if (copy.Loaded != sector) {
    if (copy.HasNext && copy.Loaded + 1 == sector) {
      // Walking on into the sector already held second.
      std::copy(next.begin(), next.end(), head.begin());
      copy.Readable[0] = copy.Readable[1];
      copy.Sound = -1;
    } else {
      copy.Sound = -1;
      std::fill(head.begin(), head.end(), 0);
      copy.Readable[0] = volume_.ReadSectors(head, copy.Start + sector);
    }
    copy.Loaded = sector;
    copy.HasNext = false;
  }
  // A 12-bit entry may cross into the next sector, which is read on its own so that one bad
  // sector costs only the entries it holds.
  const bool crosses = local + FatEntryBytes(bits_) > kSectorSize;
  if (crosses && !copy.HasNext) {
    std::fill(next.begin(), next.end(), 0);
    copy.Readable[1] = volume_.ReadSectors(next, copy.Start + sector + 1);
    copy.HasNext = true;
  }
  if (!copy.Readable[0] || (crosses && !copy.Readable[1])) return std::nullopt;
  return DecodeAt(copy.Bytes, local, bits_, (cluster & 1) != 0);
}

bool FatEntryReader::Sound(Copy& copy) {
  if (copy.Sound < 0) {
    const PartitionRecord& p = volume_.Partition;
    const std::uint64_t perSector = kSectorSize / (bits_ / 8);
    const std::uint32_t bad = FatChainEnd(p) - 1;
    copy.Sound = 1;
    for (std::uint64_t i = 0; i < perSector; ++i) {
      const std::uint64_t cluster = copy.Loaded * perSector + i;
      if (cluster < 2) continue;
      const std::uint32_t v =
          DecodeAt(copy.Bytes, static_cast<std::size_t>(i * (bits_ / 8)), bits_, false);
      if (v == 0 || v >= bad || (cluster <= p.FatEntryCount && v >= 2 && v <= p.FatEntryCount))
        continue;
      copy.Sound = 0;
      break;
    }
  }
  return copy.Sound == 1;
}

std::optional<std::uint32_t> FatEntryReader::Entry(std::uint32_t cluster) {
  std::optional<std::uint32_t> first = Read(first_, cluster);
  if (second_.Start == 0) {
    if (!first) unreadable_ = true;
    return first;
  }
  std::optional<std::uint32_t> second = Read(second_, cluster);
  // Copies that differ: a sector holding values no FAT writes was written over, whichever copy
  // it is in (12-bit entries straddle sectors and are left to the entry rule).
  if (first && second && *first != *second && bits_ != 12) {
    const bool firstSound = Sound(first_);
    const bool secondSound = Sound(second_);
    if (!firstSound && secondSound) first.reset();
    if (firstSound && !secondSound) second.reset();
  }
  const std::optional<std::uint32_t> merged = MergeFatEntries(first, second);
  if (!merged) unreadable_ = true;
  return merged;
}

}  // namespace velmora
