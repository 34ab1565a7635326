// Partition tables at the start of a whole-disk source: MBR (primary, extended and logical
// partitions) and GPT (primary header, or the backup at the end when the primary is damaged).
// The parsers read from spans; ReadPartitionTable does the device reads around them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/device.h"

namespace velmora {

enum class TableKind { None, Mbr, Gpt };

struct TableEntry {
  // MBR: 1 to 4 for a primary slot, 5 on for the logical partitions in chain order (as Linux
  // numbers them); GPT: the entry's index + 1.
  std::uint32_t Number = 0;
  std::uint64_t StartSector = 0;           // absolute, in 512-byte sectors
  std::uint64_t TotalSectors = 0;          // cut at the end of the disk when the table says more
  std::uint8_t MbrType = 0;                // MBR type byte; 0 on GPT
  std::array<std::uint8_t, 16> GptType{};  // as stored (mixed-endian GUID); zero on MBR
  std::string Name;                        // GPT partition name; empty on MBR
  bool Clipped = false;                    // the table put its end past the end of the disk
};

struct PartitionTable {
  TableKind Kind = TableKind::None;
  bool FromBackup = false;  // GPT read from the backup header
  // The logical sector size the GPT was found with (its LBAs are of this size); the entries'
  // sectors are of 512 bytes all the same.
  std::uint32_t SectorBytes = 512;
  std::vector<TableEntry> Entries;
};

// One MBR or EBR slot as stored.
struct MbrSlot {
  std::uint8_t Status = 0;
  std::uint8_t Type = 0;
  std::uint32_t FirstSector = 0;  // relative: to the disk (MBR), the EBR or the extended partition
  std::uint32_t SectorCount = 0;
};

struct GptHeader {
  std::uint64_t MyLba = 0;
  std::uint64_t AlternateLba = 0;
  std::uint64_t FirstUsableLba = 0;
  std::uint64_t LastUsableLba = 0;
  std::uint64_t EntriesLba = 0;
  std::uint32_t EntryCount = 0;
  std::uint32_t EntrySize = 0;
  std::uint32_t EntriesCrc = 0;
};

inline constexpr std::size_t kGptEntryBytesLimit = 1024 * 1024;

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The four slots of an MBR or EBR sector; none without the 55 AA signature or with a status
// byte other than 00 or 80 (a boot sector or random data).
std::optional<std::array<MbrSlot, 4>> ParseMbrSector(std::span<const std::uint8_t> sector);
bool IsExtendedType(std::uint8_t type);

// A GPT header read at `lba`: signature, size, CRC and its own position checked; the entry
// array must be of a sane size (at most kGptEntryBytesLimit).
std::optional<GptHeader> ParseGptHeader(std::span<const std::uint8_t> sector, std::uint64_t lba);
// The used entries of an array the header describes; none when its CRC does not match.
std::optional<std::vector<TableEntry>> ParseGptEntries(std::span<const std::uint8_t> bytes,
                                                       const GptHeader& header);

// True when sector 0 is itself a volume's boot sector (FAT, NTFS, exFAT): a volume, not a disk.
bool IsVolumeBootSector(std::span<const std::uint8_t> sector);

// The table at the start of `device`; Kind None when there is none (or sector 0 is a volume). A
// GPT is looked for with 512-byte and with 4096-byte logical sectors, or with the one a block
// device reports.
// Entries lying wholly past the end of the disk are left out, entries running past it cut.
PartitionTable ReadPartitionTable(Device& device);

// A short name for the partition's type ("Linux", "Microsoft basic data", "Type 0x42").
std::string PartitionTypeName(const TableEntry& entry);

}  // namespace velmora
