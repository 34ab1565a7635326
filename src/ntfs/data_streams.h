// The data streams of an MFT record as items: sizes, attribute ids and the records that hold
// their $DATA, for records with and without an $ATTRIBUTE_LIST.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ntfs/data_runs.h"
#include "ntfs/ntfs_context.h"
#include "volume/recovered_item.h"

namespace velmora {

// One entry of an $ATTRIBUTE_LIST.
struct AttributeListEntry {
  std::uint32_t Type = 0;
  std::uint64_t FirstVcn = 0;
  std::uint32_t RecordNumber = 0;  // low 32 bits of the record reference
  std::uint16_t AttributeId = 0;
  std::u16string Name;  // stream name; empty for the unnamed $DATA
};

// Largest attribute list read; NTFS itself keeps them below 256 KiB.
inline constexpr std::size_t kMaxAttributeListBytes = std::size_t{256} * 1024;

// Entries of attribute-list bytes, in order; ends at a length of 0, an unknown type or the end.
std::vector<AttributeListEntry> ParseAttributeList(std::span<const std::uint8_t> bytes);

// A new item for a further stream of `from`'s record: same dates, parent, key, flags and name.
RecoveredItem* NewStreamItem(RecoveredTree& tree, const RecoveredItem& from);

// For a record without an attribute list: Size and DataAttributeId of `item` from the record's
// $DATA attributes, one further item (chained by NextSibling) per further non-empty stream.
// item->SectorList already holds the record's sector; further items copy it.
void CollectDataStreams(RecoveredTree& tree, std::span<const std::uint8_t> record,
                        RecoveredItem* item);

// For a record with an attribute list: the streams it lists, sized from the $DATA attributes
// the entries name, each item's SectorList holding every record of its stream. A file whose
// only $FILE_NAME was moved to an extension record gets its name from there.
void ReadAttributeList(const NtfsScanContext& scan, std::span<const std::uint8_t> record,
                       RecoveredItem* item);

// Only the name part of ReadAttributeList, for folders.
void ReadAttributeListName(const NtfsScanContext& scan, std::span<const std::uint8_t> record,
                           RecoveredItem* item);

}  // namespace velmora
