#include "ntfs/data_streams.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "ntfs/mft_record.h"
#include "ntfs/record_info.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

// Attribute-list entry fields.
constexpr std::size_t kEntryType = 0x00;         // u32
constexpr std::size_t kEntryLength = 0x04;       // u16
constexpr std::size_t kEntryNameLength = 0x06;   // u8, UTF-16 units
constexpr std::size_t kEntryNameOffset = 0x07;   // u8
constexpr std::size_t kEntryFirstVcn = 0x08;     // u64
constexpr std::size_t kEntryRecord = 0x10;       // u64 reference; low 32 bits are the record
constexpr std::size_t kEntryAttributeId = 0x18;  // u16
constexpr std::size_t kEntryMinLength = 0x1A;

bool IsKnownAttributeType(std::uint32_t type) {
  return type >= 0x10 && type <= 0x100 && type % 0x10 == 0;
}

// The last record read for one attribute list: its entries mostly point at the same one or two
// extension records.
class RecordCache {
 public:
  explicit RecordCache(const VolumeState& volume) : volume_(volume) {}

  // The fixed-up record `number` at `sector`, or empty when it cannot be read or is rejected.
  std::span<const std::uint8_t> Get(std::uint32_t number, std::uint64_t sector) {
    if (number_ != number || buffer_.empty()) {
      number_ = number;
      valid_ = ReadMftRecord(volume_, sector, buffer_);
    }
    if (!valid_) return {};
    return buffer_;
  }

 private:
  const VolumeState& volume_;
  std::uint32_t number_ = 0;
  std::vector<std::uint8_t> buffer_;
  bool valid_ = false;
};

// A record holds attributes of `baseNumber`'s file when it is that record or one of its
// extension records.
bool BelongsTo(std::span<const std::uint8_t> record, std::uint32_t number,
               std::uint32_t baseNumber) {
  const std::uint64_t base = le64(record, kRecordBaseReference);
  return number == baseNumber ? base == 0 : static_cast<std::uint32_t>(base) == baseNumber;
}

std::span<const std::uint8_t> FindAttribute(std::span<const std::uint8_t> record,
                                            std::uint32_t type, std::uint16_t id) {
  std::span<const std::uint8_t> found;
  ForEachAttribute(record, [&](std::size_t, std::span<const std::uint8_t> attribute) {
    if (le32(attribute, kAttrType) == type && le16(attribute, kAttrId) == id) {
      found = attribute;
      return false;
    }
    return true;
  });
  return found;
}

// Looks up the record `entry` points to, appends its first sector to item->SectorList and adds
// the size of the $DATA attribute the entry names (counted from the extent at VCN 0 only).
// A record that belongs to another file is neither appended nor counted. False when the record
// cannot be located, read, or does not belong to the item's file.
bool AddExtentSize(const NtfsScanContext& scan, const AttributeListEntry& entry,
                   RecoveredItem* item, RecordCache& cache) {
  const auto sector = LocateMftRecord(scan.Volume, scan.Mft, entry.RecordNumber);
  if (!sector) return false;
  const auto record = cache.Get(entry.RecordNumber, *sector);
  if (record.empty()) {
    AppendSector(item, *sector);  // as for a record that is there: the reader will say it failed
    return false;
  }
  if (!BelongsTo(record, entry.RecordNumber, item->Key)) return false;
  AppendSector(item, *sector);
  const auto attribute = FindAttribute(record, kAttrData, entry.AttributeId);
  if (attribute.empty()) return true;
  if (le8(attribute, kAttrNonResident) == 1) {
    // Later extents of a stream repeat no sizes; only the one at VCN 0 counts.
    if (le64(attribute, kAttrFirstVcn) == 0) item->Size += le64(attribute, kAttrDataSize);
  } else {
    item->Size += le32(attribute, kAttrValueLength);
  }
  return true;
}

// Name and parent from the $FILE_NAME entries of the list; a Win32 name wins over a DOS name.
void NameFromEntries(const NtfsScanContext& scan, const std::vector<AttributeListEntry>& entries,
                     RecoveredItem* item, RecordCache& cache) {
  bool haveDosName = false;
  for (const AttributeListEntry& entry : entries) {
    if (entry.Type != kAttrFileName) continue;
    const auto sector = LocateMftRecord(scan.Volume, scan.Mft, entry.RecordNumber);
    if (!sector) continue;
    const auto record = cache.Get(entry.RecordNumber, *sector);
    if (record.empty() || !BelongsTo(record, entry.RecordNumber, item->Key)) continue;
    const auto attribute = FindAttribute(record, kAttrFileName, entry.AttributeId);
    if (attribute.empty()) continue;
    if (FileNameSpace(attribute) == 2) {
      if (!haveDosName) TakeFileName(scan.Tree, attribute, item);
      haveDosName = true;
      continue;
    }
    TakeFileName(scan.Tree, attribute, item);
    return;
  }
}

// "file:stream" for a named stream, as Windows names it; the file's name for the unnamed one.
void NameStream(RecoveredTree& tree, RecoveredItem* item, const std::u16string& fileName,
                const std::u16string& stream) {
  tree.SetName(*item, stream.empty() ? fileName : fileName + u":" + stream);
}

// The name of an attribute; empty for none or one that runs past the attribute.
std::u16string AttributeName(std::span<const std::uint8_t> attribute) {
  const std::size_t length = le8(attribute, kAttrNameLength);
  const std::size_t offset = le16(attribute, kAttrNameOffset);
  std::u16string name;
  if (length == 0 || offset + 2 * length > attribute.size()) return name;
  for (std::size_t i = 0; i < length; ++i) {
    name.push_back(static_cast<char16_t>(le16(attribute, offset + 2 * i)));
  }
  return name;
}

// One item per stream: a stream starts at its extent at VCN 0 (or at a change of name), and
// its later extents join it. An item left empty by the stream before is reused.
void StreamsFromEntries(const NtfsScanContext& scan, const std::vector<AttributeListEntry>& entries,
                        RecoveredItem* item, RecordCache& cache) {
  RecoveredItem* current = item;
  const std::u16string fileName = item->Name;
  bool started = false;
  const std::u16string* streamName = nullptr;
  // A damaged list may name one extent many times: it would make a stream, or size one, again.
  std::set<std::pair<std::uint32_t, std::uint16_t>> seenAttributes;
  std::set<std::pair<std::u16string, std::uint64_t>> seenExtents;
  for (const AttributeListEntry& entry : entries) {
    if (entry.Type != kAttrData) continue;
    const std::pair attribute{entry.RecordNumber, entry.AttributeId};
    const std::pair extent{entry.Name, entry.FirstVcn};
    if (seenAttributes.contains(attribute) || seenExtents.contains(extent)) {
      if (scan.Damage) ++scan.Damage->RepeatedExtents;
      continue;
    }
    seenAttributes.insert(attribute);
    seenExtents.insert(extent);
    const bool continues = started && entry.FirstVcn != 0 && entry.Name == *streamName;
    if (!continues) {
      if (started && current->Size != 0) {
        RecoveredItem* next = NewStreamItem(scan.Tree, *current);
        current->NextSibling = next;
        current = next;
      } else {
        current->SectorList.clear();
        current->Size = 0;
      }
      current->DataAttributeId = entry.AttributeId;
      NameStream(scan.Tree, current, fileName, entry.Name);
      streamName = &entry.Name;
      started = true;
    }
    AddExtentSize(scan, entry, current, cache);
  }
}

// The first $ATTRIBUTE_LIST attribute of the record.
std::span<const std::uint8_t> FindAttributeList(std::span<const std::uint8_t> record) {
  std::span<const std::uint8_t> found;
  ForEachAttribute(record, [&](std::size_t, std::span<const std::uint8_t> attribute) {
    if (le32(attribute, kAttrType) != kAttrAttributeList) return true;
    found = attribute;
    return false;
  });
  return found;
}

std::vector<std::uint8_t> ReadListBytes(const VolumeState& volume, const RunList& runs,
                                        std::uint64_t listSize) {
  const PartitionRecord& p = volume.Partition;
  const std::size_t clusterBytes = std::size_t{p.SectorsPerCluster} * kSectorSize;
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(listSize, kMaxAttributeListBytes));
  std::vector<std::uint8_t> bytes;
  if (clusterBytes == 0) return bytes;
  bytes.reserve(wanted);
  for (const DataRun& run : runs) {
    for (std::uint64_t c = 0; c < run.ClusterCount && bytes.size() < wanted; ++c) {
      const std::size_t at = bytes.size();
      bytes.resize(at + clusterBytes, 0);  // a hole or a failed read stays zero
      if (run.Lcn != 0) {
        volume.ReadSectors(std::span(bytes).subspan(at),
                           (run.Lcn + c) * p.SectorsPerCluster + p.StartSector);
      }
    }
    if (bytes.size() >= wanted) break;
  }
  bytes.resize(std::min(bytes.size(), wanted));
  return bytes;
}

// The entries of the record's attribute list, resident or not.
std::vector<AttributeListEntry> LoadAttributeList(const VolumeState& volume,
                                                  std::span<const std::uint8_t> record) {
  const auto list = FindAttributeList(record);
  if (list.empty()) return {};
  if (le8(list, kAttrNonResident) == 1) {
    RunList runs = DecodeDataRuns(list, le16(list, kAttrRunListOffset));
    auto entries = ParseAttributeList(ReadListBytes(volume, runs, le64(list, kAttrDataSize)));
    FreeDataRuns(runs);
    return entries;
  }
  // Resident: entries run from the value to the attribute's end.
  const std::size_t valueOffset = le16(list, kAttrValueOffset);
  if (valueOffset >= list.size()) return {};
  return ParseAttributeList(list.subspan(valueOffset));
}

}  // namespace

std::vector<AttributeListEntry> ParseAttributeList(std::span<const std::uint8_t> bytes) {
  std::vector<AttributeListEntry> entries;
  std::size_t at = 0;
  while (at + kEntryMinLength <= bytes.size()) {
    const auto entry = bytes.subspan(at);
    const std::uint32_t type = le32(entry, kEntryType);
    const std::size_t length = le16(entry, kEntryLength);
    if (!IsKnownAttributeType(type) || length < kEntryMinLength || length > entry.size()) break;
    AttributeListEntry e;
    e.Type = type;
    e.FirstVcn = le64(entry, kEntryFirstVcn);
    e.RecordNumber = le32(entry, kEntryRecord);
    e.AttributeId = le16(entry, kEntryAttributeId);
    const std::size_t nameOffset = le8(entry, kEntryNameOffset);
    const std::size_t nameLength = le8(entry, kEntryNameLength);
    for (std::size_t i = 0; i < nameLength && nameOffset + 2 * i + 2 <= length; ++i) {
      e.Name.push_back(static_cast<char16_t>(le16(entry, nameOffset + 2 * i)));
    }
    entries.push_back(std::move(e));
    at += length;
  }
  return entries;
}

RecoveredItem* NewStreamItem(RecoveredTree& tree, const RecoveredItem& from) {
  RecoveredItem* item = tree.NewItem();
  CopyItemIdentity(*item, from);
  return item;
}

void CollectDataStreams(RecoveredTree& tree, std::span<const std::uint8_t> record,
                        RecoveredItem* item) {
  RecoveredItem* current = item;
  const std::u16string fileName = item->Name;
  RecoveredItem* before = nullptr;  // the item current was chained from
  bool free = true;                 // current has no non-empty stream yet
  ForEachAttribute(record, [&](std::size_t, std::span<const std::uint8_t> attribute) {
    if (le32(attribute, kAttrType) != kAttrData) return true;
    if (!free) {
      RecoveredItem* next = NewStreamItem(tree, *current);
      if (!current->SectorList.empty()) next->SectorList.push_back(current->SectorList.front());
      current->NextSibling = next;
      before = current;
      current = next;
      free = true;
    }
    const std::uint64_t size = le8(attribute, kAttrNonResident) == 1
                                   ? le64(attribute, kAttrDataSize)
                                   : le32(attribute, kAttrValueLength);
    if (size != 0) {
      current->Size = size;
      current->DataAttributeId = le16(attribute, kAttrId);
      NameStream(tree, current, fileName, AttributeName(attribute));
      free = false;
    }
    return true;
  });
  if (before && free) {
    before->NextSibling = nullptr;
    tree.FreeItem(current);
  }
}

void ReadAttributeList(const NtfsScanContext& scan, std::span<const std::uint8_t> record,
                       RecoveredItem* item) {
  const std::vector<AttributeListEntry> entries = LoadAttributeList(scan.Volume, record);
  RecordCache cache(scan.Volume);
  if (item->Name.empty()) NameFromEntries(scan, entries, item, cache);
  StreamsFromEntries(scan, entries, item, cache);
}

void ReadAttributeListName(const NtfsScanContext& scan, std::span<const std::uint8_t> record,
                           RecoveredItem* item) {
  RecordCache cache(scan.Volume);
  NameFromEntries(scan, LoadAttributeList(scan.Volume, record), item, cache);
}

}  // namespace velmora
