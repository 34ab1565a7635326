/*
 * Converts between DOS date and time words, FILETIME values, timespec and ISO text, using whole
 * days since 1601 as the middle step. The two caches belong to the caller and hold the last day
 * converted, so runs of equal dates skip the calendar work; the overloads without a cache start
 * with an empty one. Zero stands for an unknown time throughout.
 */
#include "volume/file_time.h"

#include <algorithm>
#include <chrono>

#include "volume/dos_date.h"

namespace velmora {

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

// Writes exactly `count` digits from the right, padded with zeros, and returns the place after
// them; higher digits that do not fit are dropped.
char* Digits(char* out, unsigned value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + count;
}

}  // namespace

std::uint64_t DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime,
                                    DosDayCache& cache) {
  const unsigned hours = dosTime >> 11;
  const unsigned minutes = (dosTime >> 5) & 0x3F;
  // Stored in steps of two seconds; the five bits can hold 30 or 31, which give 60 or 62 and are
  // refused below.
  const unsigned seconds = (dosTime & 0x1F) * 2u;
  if (hours > 23 || minutes > 59 || seconds > 59) return 0;
  if (dosDate != cache.Date || dosDate == 0) {
    using namespace std::chrono;
    const auto date = DosDateToCalendar(dosDate);
    cache.Date = dosDate;
    // A date that does not exist is cached as -1, so its repeats are refused without another
    // conversion.
    cache.Days = date ? (sys_days{*date} - sys_days{year{1601} / January / 1}).count() : -1;
  }
  if (cache.Days < 0) return 0;
  // 1980-01-01 is day 138426, so its midnight is 11960006400 seconds after 1601.
  const auto total =
      static_cast<std::uint64_t>(cache.Days) * 86'400 + hours * 3600u + minutes * 60u + seconds;
  return total * kTicksPerSecond;
}

std::uint64_t DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime) {
  DosDayCache cache;
  return DosDateTimeToFileTime(dosDate, dosTime, cache);
}

std::optional<std::timespec> FileTimeToTimespec(std::uint64_t fileTime) {
  if (fileTime == 0) return std::nullopt;
  // Signed, as times between 1601 and 1970 come out negative; the nanoseconds below still count
  // forward from that second.
  const auto seconds =
      static_cast<std::int64_t>(fileTime / kTicksPerSecond) - kSecondsFrom1601To1970;
  if constexpr (sizeof(std::time_t) < 8) {
    if (seconds < INT32_MIN || seconds > INT32_MAX) return std::nullopt;
  }
  std::timespec time{};
  time.tv_sec = static_cast<std::time_t>(seconds);
  time.tv_nsec = static_cast<long>(fileTime % kTicksPerSecond) * 100;
  return time;
}

std::size_t IsoFileTimeTo(std::uint64_t fileTime, char* out) {
  IsoDayCache cache;
  return IsoFileTimeTo(fileTime, out, cache);
}

std::size_t IsoFileTimeTo(std::uint64_t fileTime, char* out, IsoDayCache& cache) {
  if (fileTime == 0) return 0;
  using namespace std::chrono;
  const std::uint64_t seconds = fileTime / kTicksPerSecond;
  const std::uint64_t dayCount = seconds / 86'400;
  if (dayCount > 3'000'000) return 0;  // far past 9999
  char* dayText = cache.Text;
  if (dayCount != cache.Day) {
    const year_month_day date{sys_days{year{1601} / January / 1} +
                              days{static_cast<int>(dayCount)}};
    const int y = static_cast<int>(date.year());
    if (y > 9999) return 0;
    char* d = Digits(dayText, static_cast<unsigned>(y), 4);
    *d++ = '-';
    d = Digits(d, static_cast<unsigned>(date.month()), 2);
    *d++ = '-';
    Digits(d, static_cast<unsigned>(date.day()), 2);
    cache.Day = dayCount;
  }
  const auto inDay = static_cast<unsigned>(seconds % 86'400);
  char* at = std::copy(dayText, dayText + 10, out);
  *at++ = 'T';
  at = Digits(at, inDay / 3600, 2);
  *at++ = ':';
  // Second 45296 of a day gives 12, then 754 % 60 = 34, then 56: 12:34:56.
  at = Digits(at, inDay / 60 % 60, 2);
  *at++ = ':';
  at = Digits(at, inDay % 60, 2);
  *at++ = 'Z';
  return static_cast<std::size_t>(at - out);
}

}  // namespace velmora
