// exFAT directory entry sets: a file entry, its stream extension and its name entries, live
// (0x85, 0xC0, 0xC1) or deleted (the in-use bit cleared: 0x05, 0x40, 0x41).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmora {

inline constexpr std::size_t kExfatEntryBytes = 32;
inline constexpr std::uint8_t kExfatFileEntry = 0x85;
inline constexpr std::uint8_t kExfatInUseBit = 0x80;
inline constexpr std::uint16_t kExfatAttrFolder = 0x10;
inline constexpr std::uint8_t kExfatNoFatChain = 0x02;  // stream extension's flags
inline constexpr std::size_t kExfatMaxNameUnits = 255;

struct ExfatEntrySet {
  std::size_t Entries = 1;  // directory entries the set takes (the file entry and its
                            // secondaries of the same state that follow it)
  bool Deleted = false;
  bool ChecksumOk = false;  // for a deleted set, recomputed as it was while in use
  bool HasStream = false;
  std::uint16_t Attributes = 0;
  std::uint64_t Created = 0;  // FILETIME, UTC; 0 when unknown
  std::uint64_t Modified = 0;
  std::uint64_t Accessed = 0;
  std::uint8_t StreamFlags = 0;
  std::uint32_t FirstCluster = 0;
  std::uint64_t ValidDataLength = 0;
  std::uint64_t DataLength = 0;
  std::u16string Name;  // at most 255 units: what the name entries still hold
};

// True when the entry at `at` starts an entry set (a live or deleted file entry).
bool IsExfatFileEntry(std::span<const std::uint8_t> directory, std::size_t at);

// Parses the set whose file entry is at `at` of `directory`. The set ends at its secondary
// count, at the first entry of another kind or state (a newer entry took its place), or at the
// end of `directory`.
ExfatEntrySet ParseExfatEntrySet(std::span<const std::uint8_t> directory, std::size_t at);

// A timestamp of a file entry (the DOS date and time, the 10 ms increment, the UTC offset byte)
// as a FILETIME in UTC; 0 for a date that does not exist.
std::uint64_t ExfatTimestamp(std::uint32_t stamp, std::uint8_t tenMs, std::uint8_t utcOffset);

// The DOS date word of the UTC day of a FILETIME; 0 for none.
std::uint16_t FileTimeDosDate(std::uint64_t fileTime);

}  // namespace velmora
