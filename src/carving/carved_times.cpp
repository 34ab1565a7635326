/*
 * Finds a time inside a carved file's own bytes, since such a file has no directory entry to take
 * one from. For a JPEG it steps through the APP segments to the EXIF block and then follows the
 * same tag lookup as for a TIFF: first directory, EXIF directory, original time. For a ZIP it
 * steps from one local header to the next and keeps the latest time. Malformed or absent data ends
 * the EXIF search with 0.
 */
#include "carving/carved_times.h"

#include <chrono>

#include "formats/byte_reader.h"
#include "volume/file_time.h"

namespace velmora {

using namespace formats;

namespace {

constexpr std::uint64_t kTicksPerSecondHere = 10'000'000;

std::uint16_t Read16(Bytes b, std::uint64_t off, bool big) {
  return big ? Be16(b, off) : Le16(b, off);
}
std::uint32_t Read32(Bytes b, std::uint64_t off, bool big) {
  return big ? Be32(b, off) : Le32(b, off);
}

// "YYYY:MM:DD HH:MM:SS" as a FILETIME; 0 when it is not such a time.
std::uint64_t ParseExifTime(Bytes b, std::uint64_t off) {
  // 14 digits and 5 separators make 19 bytes. The separators are stepped over without being
  // compared, so other characters in their place are accepted.
  if (!Has(b, off, 19)) return 0;
  int fields[6] = {};
  const int widths[6] = {4, 2, 2, 2, 2, 2};
  std::uint64_t pos = off;
  for (int f = 0; f < 6; ++f) {
    for (int i = 0; i < widths[f]; ++i, ++pos) {
      if (b[pos] < '0' || b[pos] > '9') return 0;
      fields[f] = fields[f] * 10 + (b[pos] - '0');
    }
    ++pos;  // the separator
  }
  using namespace std::chrono;
  const year_month_day date{year{fields[0]}, month{static_cast<unsigned>(fields[1])},
                            day{static_cast<unsigned>(fields[2])}};
  // An unset time written as all zeros passes the digit test but fails here, as month 0 is no
  // valid month.
  if (!date.ok() || fields[0] < 1980 || fields[3] > 23 || fields[4] > 59 || fields[5] > 59)
    return 0;
  // A FILETIME counts 100 ns ticks from the start of 1601: midnight on 1 January 1980 is 138426
  // days, or 119600064000000000 ticks.
  const auto days = (sys_days{date} - sys_days{year{1601} / January / 1}).count();
  const auto seconds = static_cast<std::uint64_t>(days) * 86'400 +
                       static_cast<std::uint64_t>(fields[3] * 3600 + fields[4] * 60 + fields[5]);
  return seconds * kTicksPerSecondHere;
}

// The value offset of tag `tag` in the IFD at `ifd` of the TIFF structure `t`; 0 for none.
std::uint32_t FindTag(Bytes t, std::uint32_t ifd, std::uint16_t tag, bool big) {
  const std::uint16_t count = Read16(t, ifd, big);
  if (!Has(t, ifd + 2, std::uint64_t{count} * 12)) return 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint64_t entry = ifd + 2 + std::uint64_t{i} * 12;
    // An entry is 12 bytes, with its value in the last four. The two tags looked up here hold an
    // offset there, one to a directory and one to text too long to fit in the entry.
    if (Read16(t, entry, big) == tag) return Read32(t, entry + 8, big);
  }
  return 0;
}

// Offsets in the structure count from its first byte, so `t` must begin at the byte-order mark.
// Anything but "MM" is read as little-endian.
std::uint64_t TiffOriginalTime(Bytes t) {
  const bool big = Matches(t, 0, "MM");
  const std::uint32_t ifd0 = Read32(t, 4, big);
  const std::uint32_t exif = FindTag(t, ifd0, 0x8769, big);
  if (exif == 0) return 0;
  const std::uint32_t at = FindTag(t, exif, 0x9003, big);  // DateTimeOriginal
  return at == 0 ? 0 : ParseExifTime(t, at);
}

}  // namespace

std::uint64_t ExifOriginalTime(std::span<const std::uint8_t> file, bool tiff) {
  if (tiff) return TiffOriginalTime(file.first(std::min<std::size_t>(file.size(), 1 << 20)));
  // The APP segments after the start of image; EXIF is in APP1.
  std::uint64_t pos = 2;
  for (int segments = 0; segments < 32 && Has(file, pos, 4); ++segments) {
    if (file[pos] != 0xFF) return 0;
    const std::uint8_t marker = file[pos + 1];
    const std::uint16_t length = Be16(file, pos + 2);
    if (marker < 0xE0 || marker > 0xEF || length < 2) return 0;
    if (marker == 0xE1 && Matches(file, pos + 4, std::string_view("Exif\0\0", 6)) &&
        Has(file, pos + 2, length)) {
      return TiffOriginalTime(file.subspan(pos + 10, length - 8));
    }
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
    // followed by one at 20.
    pos += 2 + std::uint64_t{length};
  }
  return 0;
}

std::uint64_t NewestZipEntryTime(std::span<const std::uint8_t> file) {
  std::uint64_t newest = 0;
  std::uint64_t pos = 0;
  DosDayCache days;
  for (int entries = 0; entries < 65536 && Has(file, pos, 30) && Le32(file, pos) == 0x04034B50u;
       ++entries) {
    const std::uint64_t time =
        DosDateTimeToFileTime(Le16(file, pos + 12), Le16(file, pos + 10), days);
    newest = std::max(newest, time);
    // Entries with a data descriptor give no size here: the rest are not walked.
    if (Le16(file, pos + 6) & 0x08) break;
    // The next header follows the 30 fixed bytes, the name, the extra field and the compressed
    // data: with a name of 8, no extra field and 100 bytes of data, it is 138 bytes on.
    pos += 30 + std::uint64_t{Le16(file, pos + 26)} + Le16(file, pos + 28) + Le32(file, pos + 18);
  }
  return newest;
}

}  // namespace velmora
