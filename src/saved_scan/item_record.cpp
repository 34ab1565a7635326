/*
 * Packs items into bytes and unpacks them again: a fixed part of 42 bytes, then the name and the
 * sectors, whose lengths the fixed part holds. The writer's order of fields and the reader's
 * offsets must change together.
 */
#include "saved_scan/item_record.h"

#include "volume/little_endian.h"

namespace velmora {

namespace {

template <class T>
void Put(std::vector<std::uint8_t>& out, T value) {
  // Lowest byte first, whatever the machine's order: 0x1234 as u16 gives 34 12.
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
  }
}

}  // namespace

void AppendItemRecord(std::vector<std::uint8_t>& out, const ItemRecord& record) {
  Put(out, record.Parent);
  Put(out, record.Size);
  Put(out, record.ModifiedTime);
  Put(out, record.Key);
  Put(out, record.ParentKey);
  Put(out, record.DataAttributeId);
  Put(out, record.CreationDate);
  Put(out, record.AccessDate);
  Put(out, record.Flags);
  Put(out, record.Ticked);
  // Lengths are stored as counts of units, so an odd byte at the end of the name would not be
  // counted.
  Put(out, static_cast<std::uint16_t>(record.Name.size() / 2));
  Put(out, static_cast<std::uint32_t>(record.Sectors.size() / 8));
  out.insert(out.end(), record.Name.begin(), record.Name.end());
  out.insert(out.end(), record.Sectors.begin(), record.Sectors.end());
}

std::optional<ItemRecord> ReadItemRecord(std::span<const std::uint8_t> bytes, std::size_t& at) {
  // `at` is compared first, because the subtraction would wrap if it lay past the end.
  if (at > bytes.size() || bytes.size() - at < kItemRecordFixedBytes) return std::nullopt;
  const std::span<const std::uint8_t> fixed = bytes.subspan(at, kItemRecordFixedBytes);
  ItemRecord record;
  record.Parent = le32(fixed, 0);
  record.Size = le64(fixed, 4);
  record.ModifiedTime = le64(fixed, 12);
  record.Key = le32(fixed, 20);
  record.ParentKey = le32(fixed, 24);
  record.DataAttributeId = le16(fixed, 28);
  record.CreationDate = le16(fixed, 30);
  record.AccessDate = le16(fixed, 32);
  record.Flags = fixed[34];
  record.Ticked = fixed[35];
  const std::size_t nameBytes = std::size_t{le16(fixed, 36)} * 2;
  const std::uint64_t sectorBytes = std::uint64_t{le32(fixed, 38)} * 8;
  const std::size_t rest = bytes.size() - at - kItemRecordFixedBytes;
  // Compared by subtraction, so that no sum of lengths read from the bytes can overflow.
  if (nameBytes > rest || sectorBytes > rest - nameBytes) return std::nullopt;
  const std::size_t start = at + kItemRecordFixedBytes;
  record.Name = bytes.subspan(start, nameBytes);
  record.Sectors = bytes.subspan(start + nameBytes, static_cast<std::size_t>(sectorBytes));
  // `at` moves only here, so a failed read leaves it at the record's start.
  at = start + nameBytes + static_cast<std::size_t>(sectorBytes);
  return record;
}

}  // namespace velmora
