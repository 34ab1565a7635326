/*
 * Turns raw exFAT directory bytes into one record that serves live and deleted files alike. The
 * parser does not check the type of the first entry itself, so that test belongs before it. It
 * converts the timestamps to UTC, verifies the checksum, then walks the secondaries for stream
 * data and name. A failed checksum does not stop the walk, and nothing is kept between calls.
 */
#include "exfat/exfat_entry_set.h"

#include <algorithm>
#include <chrono>

#include "volume/dos_date.h"
#include "volume/file_time.h"
#include "volume/little_endian.h"

namespace velmora {

namespace {

constexpr std::uint8_t kStreamEntry = 0xC0;
constexpr std::uint8_t kNameEntry = 0xC1;
constexpr std::size_t kNameUnitsPerEntry = 15;
constexpr std::uint8_t kMinSecondaries = 2;
constexpr std::uint8_t kMaxSecondaries = 18;

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kTicksPer10Ms = 100'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeEpochSeconds = 11'644'473'600;

// A secondary entry (type bit 6 set) in the given state.
bool IsSecondary(std::uint8_t type, bool deleted) {
  // Bit 7 must agree with the state of the set: 0xC1 passes only for a live one, 0x41 only for a
  // deleted one.
  return (type & 0x40) != 0 && ((type & kExfatInUseBit) != 0) == !deleted;
}

}  // namespace

bool IsExfatFileEntry(std::span<const std::uint8_t> directory, std::size_t at) {
  return (le8(directory, at) | kExfatInUseBit) == kExfatFileEntry;
}

std::uint64_t ExfatTimestamp(std::uint32_t stamp, std::uint8_t tenMs, std::uint8_t utcOffset) {
  std::uint64_t time = DosDateTimeToFileTime(static_cast<std::uint16_t>(stamp >> 16),
                                             static_cast<std::uint16_t>(stamp & 0xFFFF));
  if (time == 0) return 0;
  // DOS time counts in two-second steps, so 0 to 199 adds up to 1.99 s; a larger value is ignored.
  if (tenMs < 200) time += std::uint64_t{tenMs} * kTicksPer10Ms;
  if ((utcOffset & 0x80) != 0) {
    // A signed count of 15 minutes in the low 7 bits: local time = UTC + offset.
    int quarters = utcOffset & 0x7F;
    // Sign-extends the seven bits: 0xF0 leaves 0x70 = 112, and 112 - 128 = -16 quarters, four
    // hours behind UTC, so the subtraction below adds four hours.
    if ((quarters & 0x40) != 0) quarters -= 0x80;
    const std::int64_t shift = std::int64_t{quarters} * 15 * 60 * std::int64_t{kTicksPerSecond};
    const std::int64_t utc = static_cast<std::int64_t>(time) - shift;
    time = utc > 0 ? static_cast<std::uint64_t>(utc) : 0;
  }
  return time;
}

std::uint16_t FileTimeDosDate(std::uint64_t fileTime) {
  if (fileTime == 0) return 0;
  const std::int64_t seconds =
      static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kFileTimeEpochSeconds;
  // Rounding down keeps a time before 1970, where seconds is negative, on its own day; truncation
  // would move it to the next.
  const auto day = std::chrono::floor<std::chrono::days>(
      std::chrono::sys_seconds{std::chrono::seconds{seconds}});
  return CalendarToDosDate(std::chrono::year_month_day{day});
}

ExfatEntrySet ParseExfatEntrySet(std::span<const std::uint8_t> d, std::size_t at) {
  ExfatEntrySet set;
  const auto entry = [&](std::size_t i) { return d.subspan(at + i * kExfatEntryBytes); };
  const auto file = entry(0);
  set.Deleted = (file[0] & kExfatInUseBit) == 0;
  const std::uint8_t secondaries = le8(file, 1);
  set.Attributes = le16(file, 4);
  set.Created = ExfatTimestamp(le32(file, 8), le8(file, 20), le8(file, 22));
  set.Modified = ExfatTimestamp(le32(file, 12), le8(file, 21), le8(file, 23));
  set.Accessed = ExfatTimestamp(le32(file, 16), 0, le8(file, 24));

  const std::size_t available = (d.size() - at) / kExfatEntryBytes;
  const std::size_t wanted = std::size_t{secondaries} + 1;
  // ChecksumOk stays false when the count is outside 2 to 18 or the set runs past the directory,
  // since the sum needs every entry.
  if (secondaries >= kMinSecondaries && secondaries <= kMaxSecondaries && wanted <= available) {
    // The checksum as it was written: over every entry of the set with its in-use bit set,
    // the checksum field itself left out.
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < wanted * kExfatEntryBytes; ++i) {
      if (i == 2 || i == 3) continue;
      std::uint8_t byte = d[at + i];
      if (i % kExfatEntryBytes == 0) byte |= kExfatInUseBit;
      sum = static_cast<std::uint16_t>(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + byte);
    }
    set.ChecksumOk = sum == le16(file, 2);
  }

  std::size_t nameLength = kExfatMaxNameUnits;
  // Bounds the walk when the count is damaged: 200 is cut to 19 entries including the file entry,
  // and 0 leaves the file entry alone.
  const std::size_t last =
      std::min(std::min<std::size_t>(wanted, available), std::size_t{kMaxSecondaries} + 1);
  std::size_t i = 1;
  for (; i < last; ++i) {
    const auto e = entry(i);
    const std::uint8_t type = e[0];
    if (!IsSecondary(type, set.Deleted)) break;
    const std::uint8_t kind = type | kExfatInUseBit;
    // A stream entry is used only directly after the file entry; elsewhere it is stepped over but
    // still counted in Entries.
    if (i == 1 && kind == kStreamEntry) {
      set.HasStream = true;
      set.StreamFlags = le8(e, 1);
      nameLength = std::min<std::size_t>(le8(e, 3), kExfatMaxNameUnits);
      set.ValidDataLength = le64(e, 8);
      set.FirstCluster = le32(e, 20);
      set.DataLength = le64(e, 24);
    } else if (kind == kNameEntry && set.Name.size() < kExfatMaxNameUnits) {
      for (std::size_t u = 0; u < kNameUnitsPerEntry; ++u) {
        set.Name.push_back(static_cast<char16_t>(le16(e, 2 + 2 * u)));
      }
    }
  }
  set.Entries = i;
  // Name entries hold 15 units each, so a 20-unit name arrives as 30 units and is cut here.
  if (set.HasStream && set.Name.size() > nameLength) set.Name.resize(nameLength);
  if (set.Name.size() > kExfatMaxNameUnits) set.Name.resize(kExfatMaxNameUnits);
  // Without its length, a name ends at its first NUL.
  const std::size_t nul = set.Name.find(u'\0');
  if (nul != std::u16string::npos) set.Name.resize(nul);
  return set;
}

}  // namespace velmora
