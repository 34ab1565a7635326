/*
 * Turns the first sectors of a device, and for GPT possibly its last, into one list of partitions
 * in 512-byte sectors. ReadPartitionTable drives the rest: it rules out a sector 0 that is itself
 * a volume, parses the MBR slots, and goes to GPT when they hold a protective entry or cannot be
 * parsed. Each sector read goes through a parser that returns nothing on bad data, so a failed
 * check leads to the next candidate or ends a chain. Entries of both kinds pass through AddEntry,
 * which fits them to the disk. No state is kept between calls except the CRC lookup table, built
 * once.
 */
#include "images/partition_table.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "volume/boot_sector.h"
#include "volume/little_endian.h"
#include "volume/utf8_conversion.h"

namespace velmora {

namespace {

constexpr std::size_t kSector = 512;
// Offset of the first of four 16-byte slots: 446 + 4 * 16 = 510, where the signature begins.
constexpr std::size_t kSlots = 446;
// A chain longer than this is taken as damaged: Linux stops far sooner.
constexpr std::size_t kMaxLogicals = 256;
// The type a protective MBR gives the slot that covers a GPT disk.
constexpr std::uint8_t kProtectiveType = 0xEE;

// Each table entry is the CRC of one byte value, worked bit by bit with the reflected CRC-32
// polynomial, so Crc32 can take a whole byte per step.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// The product is a byte offset, so callers check `lba` against the disk's sector count first,
// which also keeps it from overflowing.
bool ReadSector(Device& device, std::uint64_t lba, std::span<std::uint8_t> buffer) {
  return device.ReadAt(lba * kSector, buffer);
}

// Keeps an entry that starts on the disk; one that runs past its end is cut there.
void AddEntry(PartitionTable& table, TableEntry entry, std::uint64_t diskSectors) {
  // `diskSectors` must be in the same unit as the entry: ReadGptAt passes its own LBAs here, the
  // MBR code 512-byte sectors. Comparing with the room left, not with start + total, avoids a
  // wrapped sum. On a disk of 1000 sectors, a start of 900 with 200 sectors is cut to 100.
  if (entry.TotalSectors == 0 || entry.StartSector >= diskSectors) return;
  if (entry.TotalSectors > diskSectors - entry.StartSector) {
    entry.TotalSectors = diskSectors - entry.StartSector;
    entry.Clipped = true;
  }
  table.Entries.push_back(std::move(entry));
}

// Walks the linked list of EBR sectors inside an extended partition. A read failure or a bad
// sector ends the walk, and the logicals found up to then stay in the table.
void ReadLogicals(Device& device, const MbrSlot& extended, std::uint64_t diskSectors,
                  PartitionTable& table) {
  const std::uint64_t base = extended.FirstSector;
  std::uint64_t ebr = base;
  std::set<std::uint64_t> seen;
  std::uint32_t number = 5;
  std::array<std::uint8_t, kSector> sector{};
  // `seen` stops a chain that links back to an EBR already visited, which would otherwise loop. It
  // also counts the EBRs, so at most kMaxLogicals are read.
  while (ebr < diskSectors && seen.insert(ebr).second && seen.size() <= kMaxLogicals) {
    sector.fill(0);
    if (!ReadSector(device, ebr, sector)) break;
    const auto slots = ParseMbrSector(sector);
    if (!slots) break;
    const MbrSlot& logical = (*slots)[0];
    // A logical left out (past the end) still takes its number, so the later ones keep theirs.
    if (logical.Type != 0 && logical.SectorCount != 0 && !IsExtendedType(logical.Type)) {
      TableEntry entry;
      entry.Number = number++;
      // The two slots of an EBR count from different places: the logical from this EBR, the link
      // from the start of the extended partition. With base 10000, a link of 5000 leads to the EBR
      // at 15000, and a logical at 2048 there starts at 17048.
      entry.StartSector = ebr + logical.FirstSector;
      entry.TotalSectors = logical.SectorCount;
      entry.MbrType = logical.Type;
      AddEntry(table, std::move(entry), diskSectors);
    }
    const MbrSlot& next = (*slots)[1];
    if (!IsExtendedType(next.Type) || next.FirstSector == 0) break;
    ebr = base + next.FirstSector;
  }
}

// The GPT whose header lies at `lba` in sectors of `sectorBytes` (512, or 4096 on a disk with
// 4096-byte logical sectors); its entries come out in 512-byte sectors, as every disk position.
std::optional<PartitionTable> ReadGptAt(Device& device, std::uint64_t lba,
                                        std::uint32_t sectorBytes) {
  const std::uint64_t diskLbas = device.Size() / sectorBytes;
  std::vector<std::uint8_t> sector(sectorBytes);
  // With `lba` below the disk's count, the byte offset stays within the device's size and cannot
  // overflow; the same test on EntriesLba below protects the second read.
  if (lba >= diskLbas || !device.ReadAt(lba * sectorBytes, sector)) return std::nullopt;
  const auto header = ParseGptHeader(sector, lba);
  if (!header || header->EntriesLba >= diskLbas) return std::nullopt;
  // ParseGptHeader has already limited this product to kGptEntryBytesLimit, so a damaged header
  // cannot ask for a huge buffer.
  std::vector<std::uint8_t> bytes(std::size_t{header->EntryCount} * header->EntrySize);
  if (!device.ReadAt(header->EntriesLba * sectorBytes, bytes)) return std::nullopt;
  auto entries = ParseGptEntries(bytes, *header);
  if (!entries) return std::nullopt;
  PartitionTable table;
  table.Kind = TableKind::Gpt;
  table.SectorBytes = sectorBytes;
  // Cut at the end of the disk in its own sectors first, so that the scaling cannot overflow.
  for (TableEntry& entry : *entries) AddEntry(table, std::move(entry), diskLbas);
  // The scale is 1 or 8. At 4096 bytes, an entry at LBA 256 with 1000 sectors becomes start 2048
  // and 8000 sectors.
  const std::uint64_t scale = sectorBytes / kSector;
  for (TableEntry& entry : table.Entries) {
    entry.StartSector *= scale;
    entry.TotalSectors *= scale;
  }
  return table;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  // Starting from all ones and inverting at the end is the usual CRC-32 convention, which GPT
  // uses; the text "123456789" gives 0xCBF43926.
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Such a slot is a container, not a partition: ReadPartitionTable walks into it, and ReadLogicals
// accepts it only as the link to the next EBR.
bool IsExtendedType(std::uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

std::optional<std::array<MbrSlot, 4>> ParseMbrSector(std::span<const std::uint8_t> sector) {
  if (le16(sector, 510) != 0xAA55) return std::nullopt;
  std::array<MbrSlot, 4> slots{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t at = kSlots + i * 16;
    MbrSlot& slot = slots[i];
    slot.Status = le8(sector, at);
    slot.Type = le8(sector, at + 4);
    slot.FirstSector = le32(sector, at + 8);
    slot.SectorCount = le32(sector, at + 12);
    // One odd status byte rejects the whole sector, not just its slot.
    if (slot.Status != 0x00 && slot.Status != 0x80) return std::nullopt;
  }
  return slots;
}

std::optional<GptHeader> ParseGptHeader(std::span<const std::uint8_t> sector, std::uint64_t lba) {
  if (sector.size() < 92 || std::memcmp(sector.data(), "EFI PART", 8) != 0) return std::nullopt;
  const std::uint32_t size = le32(sector, 12);
  // The fields read below end at byte 92, so a smaller size could not cover them, and a size past
  // the buffer could not be checked.
  if (size < 92 || size > sector.size()) return std::nullopt;
  std::vector<std::uint8_t> copy(sector.begin(), sector.begin() + size);
  // The stored CRC was computed with its own four bytes set to zero, so they are cleared in a copy
  // before the sum is repeated.
  std::fill(copy.begin() + 16, copy.begin() + 20, std::uint8_t{0});
  if (Crc32(copy) != le32(sector, 16)) return std::nullopt;
  GptHeader header;
  header.MyLba = le64(sector, 24);
  header.AlternateLba = le64(sector, 32);
  header.FirstUsableLba = le64(sector, 40);
  header.LastUsableLba = le64(sector, 48);
  header.EntriesLba = le64(sector, 72);
  header.EntryCount = le32(sector, 80);
  header.EntrySize = le32(sector, 84);
  header.EntriesCrc = le32(sector, 88);
  // A header names the LBA it lies at, so a copy found anywhere else is refused.
  if (header.MyLba != lba) return std::nullopt;
  // The product is taken in 64 bits, since two 32-bit fields could wrap. The common 128 entries of
  // 128 bytes make 16384 bytes, well under the limit.
  if (header.EntrySize < 128 || header.EntrySize % 8 != 0 || header.EntryCount == 0 ||
      std::uint64_t{header.EntryCount} * header.EntrySize > kGptEntryBytesLimit) {
    return std::nullopt;
  }
  return header;
}

std::optional<std::vector<TableEntry>> ParseGptEntries(std::span<const std::uint8_t> bytes,
                                                       const GptHeader& header) {
  const std::uint64_t length = std::uint64_t{header.EntryCount} * header.EntrySize;
  if (bytes.size() < length || Crc32(bytes.first(length)) != header.EntriesCrc) {
    return std::nullopt;
  }
  std::vector<TableEntry> entries;
  for (std::uint32_t i = 0; i < header.EntryCount; ++i) {
    // Steps by EntrySize but decodes only the first 128 bytes. This relies on a header from
    // ParseGptHeader, which guarantees at least that size.
    const auto entry = bytes.subspan(std::size_t{i} * header.EntrySize, 128);
    TableEntry out;
    std::copy(entry.begin(), entry.begin() + 16, out.GptType.begin());
    // An all-zero type marks an unused slot. Numbers come from the position, so used slots 0 and 2
    // become partitions 1 and 3.
    if (std::all_of(out.GptType.begin(), out.GptType.end(), [](std::uint8_t b) { return b == 0; }))
      continue;
    const std::uint64_t first = le64(entry, 32);
    const std::uint64_t last = le64(entry, 40);
    if (last < first) continue;
    out.Number = i + 1;
    out.StartSector = first;
    // The last LBA is inclusive: 2048 to 4095 is 2048 sectors.
    out.TotalSectors = last - first + 1;
    std::u16string name;
    // The name fills bytes 56 to 127, at most 36 UTF-16 units, and has no terminator when it uses
    // them all.
    for (std::size_t at = 56; at + 1 < 128; at += 2) {
      const char16_t unit = le16(entry, at);
      if (unit == 0) break;
      name.push_back(unit);
    }
    out.Name = ToUtf8(name);
    entries.push_back(std::move(out));
  }
  return entries;
}

bool IsVolumeBootSector(std::span<const std::uint8_t> sector) {
  if (sector.size() < 512) return false;
  const BootSector view(sector.first<512>());
  // A volume that is recognised but not supported counts too, since UnsupportedVolumeReason then
  // gives a text.
  return IsFatBootSector(view) || IsNtfsBootSector(view) || !UnsupportedVolumeReason(view).empty();
}

PartitionTable ReadPartitionTable(Device& device) {
  const std::uint64_t diskSectors = device.Size() / kSector;
  std::array<std::uint8_t, kSector> sector{};
  // This test comes before the MBR parse because a boot sector carries the same 55 AA signature,
  // and its code bytes could pass for slots.
  if (diskSectors == 0 || !ReadSector(device, 0, sector) || IsVolumeBootSector(sector)) return {};
  const auto slots = ParseMbrSector(sector);
  const bool protective = slots && std::any_of(slots->begin(), slots->end(), [](const MbrSlot& s) {
                            return s.Type == kProtectiveType;
                          });
  if (protective || !slots) {
    // The primary header first, at LBA 1 of 512 or of 4096 bytes (a block device says which);
    // the backup in the disk's last sector when it is damaged.
    const std::uint32_t logical = device.LogicalSectorSize();
    const std::vector<std::uint32_t> sizes = logical == 512 || logical == 4096
                                                 ? std::vector<std::uint32_t>{logical}
                                                 : std::vector<std::uint32_t>{512, 4096};
    // Both sizes are tried for a primary header before any backup is considered.
    for (const std::uint32_t size : sizes) {
      if (auto table = ReadGptAt(device, 1, size)) return *table;
    }
    for (const std::uint32_t size : sizes) {
      // A device smaller than one sector would make the quotient 0 and the LBA below wrap around.
      if (device.Size() < size) continue;
      if (auto table = ReadGptAt(device, device.Size() / size - 1, size)) {
        table->FromBackup = true;
        return *table;
      }
    }
    if (!slots || protective) return {};
  }
  PartitionTable table;
  table.Kind = TableKind::Mbr;
  for (std::size_t i = 0; i < 4; ++i) {
    const MbrSlot& slot = (*slots)[i];
    if (slot.Type == 0 || slot.SectorCount == 0) continue;
    if (IsExtendedType(slot.Type)) {
      ReadLogicals(device, slot, diskSectors, table);
      continue;
    }
    TableEntry entry;
    // Empty slots keep their number, so a lone partition in the third slot is number 3.
    entry.Number = static_cast<std::uint32_t>(i + 1);
    entry.StartSector = slot.FirstSector;
    entry.TotalSectors = slot.SectorCount;
    entry.MbrType = slot.Type;
    AddEntry(table, std::move(entry), diskSectors);
  }
  // Primaries by slot, logicals after them.
  std::stable_sort(table.Entries.begin(), table.Entries.end(),
                   [](const TableEntry& a, const TableEntry& b) { return a.Number < b.Number; });
  // An MBR that yields no usable partition is reported as Kind None, not as an empty MBR table.
  if (table.Entries.empty()) return {};
  return table;
}

std::string PartitionTypeName(const TableEntry& entry) {
  static constexpr std::array<std::uint8_t, 16> kBasicData = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9,
                                                              0x33, 0x44, 0x87, 0xC0, 0x68, 0xB6,
                                                              0xB7, 0x26, 0x99, 0xC7};
  static constexpr std::array<std::uint8_t, 16> kEfiSystem = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8,
                                                              0xD2, 0x11, 0xBA, 0x4B, 0x00, 0xA0,
                                                              0xC9, 0x3E, 0xC9, 0x3B};
  static constexpr std::array<std::uint8_t, 16> kLinuxData = {0xAF, 0x3D, 0xC6, 0x0F, 0x83, 0x84,
                                                              0x72, 0x47, 0x8E, 0x79, 0x3D, 0x69,
                                                              0xD8, 0x47, 0x7D, 0xE4};
  static constexpr std::array<std::uint8_t, 16> kLinuxSwap = {0x6D, 0xFD, 0x57, 0x06, 0xAB, 0xA4,
                                                              0xC4, 0x43, 0x84, 0xE5, 0x09, 0x33,
                                                              0xC8, 0x4B, 0x4F, 0x4F};
  // A zero MBR type selects the GPT names. This holds because the MBR readers skip slots of type
  // 0. The GUIDs are compared as stored, with the first three fields little-endian: EBD0A0A2
  // appears as A2 A0 D0 EB.
  if (entry.MbrType == 0) {
    if (entry.GptType == kBasicData) return "Microsoft basic data";
    if (entry.GptType == kEfiSystem) return "EFI System";
    if (entry.GptType == kLinuxData) return "Linux filesystem";
    if (entry.GptType == kLinuxSwap) return "Linux swap";
    return "Unknown";
  }
  switch (entry.MbrType) {
    case 0x01:
      return "FAT12";
    case 0x04:
    case 0x06:
    case 0x0E:
      return "FAT16";
    case 0x07:
      return "NTFS/exFAT";
    case 0x0B:
    case 0x0C:
      return "FAT32";
    case 0x82:
      return "Linux swap";
    case 0x83:
      return "Linux";
    case 0x8E:
      return "Linux LVM";
    case 0xEF:
      return "EFI System";
    case 0xFD:
      return "Linux RAID";
    default:
      break;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // The high and low half of the byte each pick one digit, so 0x42 gives "Type 0x42".
  return std::string("Type 0x") + kHex[entry.MbrType >> 4] + kHex[entry.MbrType & 0xF];
}

}  // namespace velmora
