// MFT records: fix-ups, the attribute walk, the $MFT's own run list and record lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ntfs/data_runs.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

// Attribute types.
inline constexpr std::uint32_t kAttrStandardInformation = 0x10;
inline constexpr std::uint32_t kAttrAttributeList = 0x20;
inline constexpr std::uint32_t kAttrFileName = 0x30;
inline constexpr std::uint32_t kAttrData = 0x80;
inline constexpr std::uint32_t kAttrEnd = 0xFFFFFFFF;

// Record header fields.
inline constexpr std::size_t kRecordUsaOffset = 0x04;       // u16
inline constexpr std::size_t kRecordUsaCount = 0x06;        // u16: protected blocks + 1
inline constexpr std::size_t kRecordSequence = 0x10;        // u16
inline constexpr std::size_t kRecordFirstAttribute = 0x14;  // u16
inline constexpr std::size_t kRecordFlags = 0x16;           // u16: 1 in use, 2 directory
inline constexpr std::size_t kRecordBytesInUse = 0x18;      // u32
inline constexpr std::size_t kRecordBytesAllocated = 0x1C;  // u32
inline constexpr std::size_t kRecordBaseReference = 0x20;   // u64, non-zero on extension records

// Attribute header fields, from the attribute's start.
inline constexpr std::size_t kAttrType = 0x00;                // u32
inline constexpr std::size_t kAttrLength = 0x04;              // u32
inline constexpr std::size_t kAttrNonResident = 0x08;         // u8
inline constexpr std::size_t kAttrNameLength = 0x09;          // u8, in UTF-16 units
inline constexpr std::size_t kAttrNameOffset = 0x0A;          // u16
inline constexpr std::size_t kAttrFlags = 0x0C;               // u16
inline constexpr std::uint16_t kAttrFlagCompressed = 0x00FF;  // any compression method
inline constexpr std::size_t kAttrId = 0x0E;                  // u16
inline constexpr std::size_t kAttrValueLength = 0x10;         // u32, resident
inline constexpr std::size_t kAttrValueOffset = 0x14;         // u16, resident
inline constexpr std::size_t kAttrFirstVcn = 0x10;            // u64, non-resident
inline constexpr std::size_t kAttrLastVcn = 0x18;          // u64, non-resident (low 32 bits used)
inline constexpr std::size_t kAttrRunListOffset = 0x20;    // u16, non-resident
inline constexpr std::size_t kAttrDataSize = 0x30;         // u64, non-resident
inline constexpr std::size_t kAttrInitializedSize = 0x38;  // u64, non-resident

// Checks a record read from disk ("FILE", header offsets, end marker) and applies its
// update-sequence fix-ups in place; false when the record is rejected.
bool ApplyFixups(std::span<std::uint8_t> record);

// Reads the MftRecordSectors sectors of the record at `sector` into `record` and applies its
// fix-ups; false when the record is rejected (a failed read leaves zeros, which are rejected).
bool ReadMftRecord(const VolumeState& volume, std::uint64_t sector,
                   std::vector<std::uint8_t>& record);

// The end of the part of `record` that attributes may occupy: bytes in use, within the buffer.
std::size_t RecordBytesInUse(std::span<const std::uint8_t> record);

// Calls visit(attributeOffset, attributeBytes) for each attribute in order, starting at the
// first-attribute offset; visit returns false to stop. The walk ends at the end marker, at a
// length of 0, or at an attribute that would reach past the bytes in use.
template <class Visit>
void ForEachAttribute(std::span<const std::uint8_t> record, Visit&& visit) {
  const std::size_t end = RecordBytesInUse(record);
  std::size_t at = le16(record, kRecordFirstAttribute);
  while (at + 8 <= end) {
    const std::uint32_t type = le32(record, at + kAttrType);
    if (type == kAttrEnd) return;
    const std::uint32_t length = le32(record, at + kAttrLength);
    if (length == 0 || length > end - at) return;
    if (!visit(at, record.subspan(at, length))) return;
    at += length;
  }
}

// Reads $MFT's own record (or its mirror's) and builds the MftRunList and MftRecordCount of `mft`.
bool PrepareMft(const VolumeState& volume, MftLayout& mft);

// First sector of MFT record `number`, through the MftRunList of `mft`.
std::optional<std::uint64_t> LocateMftRecord(const VolumeState& volume, const MftLayout& mft,
                                             std::uint32_t number);

}  // namespace velmora
