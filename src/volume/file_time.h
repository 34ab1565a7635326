// Modification times as FILETIME values (100 ns units since 1601-01-01, UTC), the form NTFS keeps
// them in; FAT's local date and time words are taken as UTC, as the volume gives no time zone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>

namespace velmora {

// The day count of the last date converted, kept by a caller that converts many: a folder's
// entries mostly share a date.
struct DosDayCache {
  std::uint16_t Date = 0;
  std::int64_t Days = -1;  // since 1601-01-01; below 0 for no date
};

// The FILETIME of a FAT date and time word pair; 0 for a date or time that does not exist.
std::uint64_t DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime,
                                    DosDayCache& cache);
std::uint64_t DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime);

// A FILETIME as a time since 1970; none for 0 or a time a timespec cannot hold.
std::optional<std::timespec> FileTimeToTimespec(std::uint64_t fileTime);

// "YYYY-MM-DDTHH:MM:SSZ" written to `out`, which holds kIsoTimeTextLength characters; the
// length written, 0 for an unknown time or one outside the years 1 to 9999.
inline constexpr std::size_t kIsoTimeTextLength = 20;
// The text of the last day written, kept by a caller that writes many: listings meet the same
// day many times over.
struct IsoDayCache {
  std::uint64_t Day = ~std::uint64_t{0};
  char Text[10] = {};
};
std::size_t IsoFileTimeTo(std::uint64_t fileTime, char* out, IsoDayCache& cache);
std::size_t IsoFileTimeTo(std::uint64_t fileTime, char* out);

}  // namespace velmora
