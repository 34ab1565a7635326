// What one MFT base record says about its file or folder: flags, dates, name and parent.
#pragma once

#include <cstdint>
#include <span>

#include "volume/recovered_tree.h"

namespace velmora {

// The DOS date of a FILETIME (100 ns since 1601-01-01, taken as it stands); 0 outside
// 1980-01-01 to 2107-12-31.
std::uint16_t FileTimeToDosDate(std::uint64_t fileTime);

// Fills Flags, CreationDate, AccessDate, ModifiedTime, Name and ParentKey of `item` from a
// fixed-up record.
// True when the record has an $ATTRIBUTE_LIST (met before the name ended the walk).
// The name goes into `tree`'s name store.
bool ReadRecordInfo(RecoveredTree& tree, std::span<const std::uint8_t> record, RecoveredItem* item);

// Namespace byte of a $FILE_NAME attribute (2 = the DOS 8.3 name).
std::uint8_t FileNameSpace(std::span<const std::uint8_t> attribute);
// Name and ParentKey of `item` from a $FILE_NAME attribute.
void TakeFileName(RecoveredTree& tree, std::span<const std::uint8_t> attribute,
                  RecoveredItem* item);

}  // namespace velmora
