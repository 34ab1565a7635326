// The FAT of a volume entry by entry: 12-bit entries packed two in three bytes, 16- and 32-bit
// ones, and the second copy standing in where the first fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "volume/volume_context.h"

namespace velmora {

// Bits of one entry of the volume's FAT: 12, 16 or 32 (of which the low 28 count).
unsigned FatEntryBits(const PartitionRecord& partition);
// Entries at or above this end a chain.
std::uint32_t FatChainEnd(const PartitionRecord& partition);

// The byte in its FAT where entry `cluster` starts; 12-bit entries take the two bytes from there.
constexpr std::uint64_t FatEntryOffset(unsigned bits, std::uint64_t cluster) {
  return bits == 12 ? cluster + cluster / 2 : cluster * (bits / 8);
}
// Bytes an entry's read takes from its offset on.
constexpr std::uint64_t FatEntryBytes(unsigned bits) { return bits == 32 ? 4 : 2; }

// Entry `cluster` of a FAT whose bytes, from entry 0 on, are `fat`; nullopt when the entry does
// not lie whole in it.
std::optional<std::uint32_t> DecodeFatEntry(std::span<const std::uint8_t> fat, unsigned bits,
                                            std::uint64_t cluster);

// One entry from the first and the second copy (nullopt where a copy cannot be read): the
// second stands in where the first cannot be read or disagrees with it, except that a free
// entry against a taken one is the damaged one (a sector written over with zeros) whichever
// copy holds it.
std::optional<std::uint32_t> MergeFatEntries(std::optional<std::uint32_t> first,
                                             std::optional<std::uint32_t> second);

// Reads entries of a volume's FAT, both copies, keeping a sector of each (two where a 12-bit
// entry crosses from one into the next): a walk along consecutive clusters reads each FAT
// sector once.
class FatEntryReader {
 public:
  explicit FatEntryReader(const VolumeState& volume);

  // The entry of `cluster`; nullopt when neither copy's sectors that hold it can be read.
  std::optional<std::uint32_t> Entry(std::uint32_t cluster);
  // True when some entry asked for since the start could be read from neither copy.
  bool MetUnreadable() const { return unreadable_; }

 private:
  struct Copy {
    std::uint64_t Start = 0;                   // absolute sector; 0 = no such copy
    std::uint64_t Loaded = ~std::uint64_t{0};  // first sector of Bytes, from Start
    std::array<std::uint8_t, 2 * kSectorSize> Bytes{};
    std::array<bool, 2> Readable{};
    bool HasNext = false;  // the second sector is held
    int Sound = -1;        // the first sector holds only values a FAT writes; -1: not looked at
  };
  std::optional<std::uint32_t> Read(Copy& copy, std::uint32_t cluster);
  bool Sound(Copy& copy);

  const VolumeState& volume_;
  unsigned bits_;
  Copy first_;
  Copy second_;
  bool unreadable_ = false;
};

}  // namespace velmora
