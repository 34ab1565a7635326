/*
 * Turns the $STANDARD_INFORMATION and $FILE_NAME values of an MFT record into an item's flags,
 * dates, name and parent. ReadRecordInfo makes one pass over the attributes and ends it once a
 * name is settled, which TakeFileName then stores. Both reach the values through ResidentValue, so
 * offsets and lengths found on disk are cut to the attribute before use. ScanRecord uses the
 * result to choose between following the attribute list and reading the record's own streams.
 */
#include "ntfs/record_info.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "ntfs/mft_record.h"
#include "volume/dos_date.h"
#include "volume/little_endian.h"

namespace velmora {

namespace {

constexpr std::size_t kInfoCreationTime = 0x00;  // $STANDARD_INFORMATION value
constexpr std::size_t kInfoModifiedTime = 0x08;
constexpr std::size_t kInfoAccessTime = 0x18;
constexpr std::size_t kNameParent = 0x00;  // $FILE_NAME value
constexpr std::size_t kNameLength = 0x40;
constexpr std::size_t kNameSpace = 0x41;
constexpr std::size_t kNameChars = 0x42;
constexpr std::uint8_t kDosNameSpace = 2;

// 86,400 seconds of 10,000,000 ticks each.
constexpr std::uint64_t kFileTimeTicksPerDay = 864'000'000'000ULL;

// The value of a resident attribute, cut to the attribute.
std::span<const std::uint8_t> ResidentValue(std::span<const std::uint8_t> attribute) {
  const std::size_t offset = le16(attribute, kAttrValueOffset);
  const std::size_t length = le32(attribute, kAttrValueLength);
  if (offset >= attribute.size()) return {};
  return attribute.subspan(offset, std::min(length, attribute.size() - offset));
}

}  // namespace

std::uint16_t FileTimeToDosDate(std::uint64_t fileTime) {
  using namespace std::chrono;
  // The division drops the time of day; day 138,426 is 1980-01-01, the first date DOS can hold.
  const std::uint64_t dayCount = fileTime / kFileTimeTicksPerDay;
  if (dayCount > 200'000) return 0;  // far past 2107; keeps the calendar arithmetic in range
  const sys_days day = sys_days{year{1601} / January / 1} + days{static_cast<int>(dayCount)};
  return CalendarToDosDate(year_month_day{day});
}

std::uint8_t FileNameSpace(std::span<const std::uint8_t> attribute) {
  return le8(ResidentValue(attribute), kNameSpace);
}

void TakeFileName(RecoveredTree& tree, std::span<const std::uint8_t> attribute,
                  RecoveredItem* item) {
  const auto value = ResidentValue(attribute);
  // Whole characters that fit behind the fixed part: a value of 74 bytes has room for (74 - 66) /
  // 2 = 4, so a length byte of 10 still gives 4.
  const std::size_t room = value.size() > kNameChars ? (value.size() - kNameChars) / 2 : 0;
  const std::size_t length = std::min<std::size_t>(le8(value, kNameLength), room);
  std::array<char16_t, 255> name;  // the length is one byte
  for (std::size_t i = 0; i < length; ++i) {
    name[i] = static_cast<char16_t>(le16(value, kNameChars + 2 * i));
  }
  tree.SetName(*item, std::u16string_view(name.data(), length));
  item->ParentKey = le32(value, kNameParent);  // record number; sequence number dropped
}

bool ReadRecordInfo(RecoveredTree& tree, std::span<const std::uint8_t> record,
                    RecoveredItem* item) {
  item->Flags = le8(record, kRecordFlags) & kRecordStateFlags;
  bool hasList = false;
  bool named = false;
  std::span<const std::uint8_t> dosName;  // a DOS name waiting for a Win32 name right after it
  ForEachAttribute(record, [&](std::size_t, std::span<const std::uint8_t> attribute) {
    const std::uint32_t type = le32(attribute, kAttrType);
    // Tested before the type, since whatever follows a DOS name settles the matter: another
    // $FILE_NAME replaces it, anything else leaves the DOS name to be used.
    if (!dosName.empty()) {
      TakeFileName(tree, type == kAttrFileName ? attribute : dosName, item);
      named = true;
      return false;
    }
    if (type == kAttrAttributeList) {
      hasList = true;
    } else if (type == kAttrStandardInformation) {
      const auto value = ResidentValue(attribute);
      item->CreationDate = FileTimeToDosDate(le64(value, kInfoCreationTime));
      item->AccessDate = FileTimeToDosDate(le64(value, kInfoAccessTime));
      // Kept as the full FILETIME, unlike the two dates above.
      item->ModifiedTime = le64(value, kInfoModifiedTime);
    } else if (type == kAttrFileName) {
      if (FileNameSpace(attribute) == kDosNameSpace) {
        dosName = attribute;
        return true;
      }
      TakeFileName(tree, attribute, item);
      named = true;
      return false;
    }
    return true;
  });
  // The DOS name was the last attribute, so no further call came to settle it.
  if (!named && !dosName.empty()) TakeFileName(tree, dosName, item);
  return hasList;
}

}  // namespace velmora
