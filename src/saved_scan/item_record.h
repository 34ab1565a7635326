// One item of a saved scan as bytes: items are kept packed, many to a row, so that a scan of
// millions of files is written and read back in well under a second. All numbers little-endian:
//   parent u32 (the item's parent's number, 0xFFFFFFFF for the root), size u64, modified u64,
//   key u32, parent key u32, stream id u16, created u16, accessed u16, flags u8, ticked u8,
//   name length u16 (UTF-16 units), sector count u32, the name (UTF-16LE), the sectors (u64 each).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

inline constexpr std::uint32_t kRootParent = 0xFFFFFFFF;
inline constexpr std::size_t kItemRecordFixedBytes = 42;

struct ItemRecord {
  std::uint32_t Parent = kRootParent;
  std::uint64_t Size = 0;
  std::uint64_t ModifiedTime = 0;
  std::uint32_t Key = 0;
  std::uint32_t ParentKey = 0;
  std::uint16_t DataAttributeId = 0;
  std::uint16_t CreationDate = 0;
  std::uint16_t AccessDate = 0;
  std::uint8_t Flags = 0;
  std::uint8_t Ticked = 0;
  std::span<const std::uint8_t> Name;     // UTF-16LE, two bytes a unit
  std::span<const std::uint8_t> Sectors;  // eight bytes a sector
};

// Appends `record` to `out`; the name and sectors must be whole units.
void AppendItemRecord(std::vector<std::uint8_t>& out, const ItemRecord& record);

// The record at `at` in `bytes`, `at` moved past it; none when the bytes end inside it (the
// name and sectors then are not looked at). Its spans point into `bytes`.
std::optional<ItemRecord> ReadItemRecord(std::span<const std::uint8_t> bytes, std::size_t& at);

}  // namespace velmora
