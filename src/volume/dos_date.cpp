/*
 * Converts between packed DOS date words and calendar dates, and prints the words as text. Both
 * text forms unpack the word through DosDateToCalendar first, so a word it rejects gives length 0
 * and an empty string. The characters go into a caller's buffer without a terminator; the
 * std::string versions wrap that with a local buffer.
 */
#include "volume/dos_date.h"

namespace velmora {

std::optional<std::chrono::year_month_day> DosDateToCalendar(std::uint16_t dosDate) {
  if (dosDate == 0) return std::nullopt;
  // For 0x5A21 the top seven bits are 45, the month bits 1 and the day bits 1, which gives
  // 2025-01-01.
  const std::chrono::year_month_day date{std::chrono::year{1980 + (dosDate >> 9)},
                                         std::chrono::month{(dosDate >> 5) & 0x0Fu},
                                         std::chrono::day{dosDate & 0x1Fu}};
  // The bit fields can also hold month 0 or 13 to 15, day 0, or February 30; ok() turns these
  // away.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::uint16_t CalendarToDosDate(std::chrono::year_month_day date) {
  const int year = static_cast<int>(date.year());
  // Seven bits of year reach 127, hence 2107; a later year would spill out of the 16-bit word.
  if (!date.ok() || year < 1980 || year > 2107) return 0;
  return static_cast<std::uint16_t>(((year - 1980) << 9) |
                                    (static_cast<unsigned>(date.month()) << 5) |
                                    static_cast<unsigned>(date.day()));
}

namespace {

char* TwoDigits(char* out, unsigned value) {
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

// The value must stay below 10000: 2025 is split into 20 and 25.
char* FourDigits(char* out, unsigned value) {
  return TwoDigits(TwoDigits(out, value / 100), value % 100);
}

}  // namespace

std::size_t FormatDosDateTo(std::uint16_t dosDate, char* out) {
  const auto date = DosDateToCalendar(dosDate);
  if (!date) return 0;
  char* at = TwoDigits(out, static_cast<unsigned>(date->month()));
  *at++ = '-';
  at = TwoDigits(at, static_cast<unsigned>(date->day()));
  *at++ = '-';
  return static_cast<std::size_t>(FourDigits(at, static_cast<unsigned>(int{date->year()})) - out);
}

std::size_t IsoDosDateTo(std::uint16_t dosDate, char* out) {
  const auto date = DosDateToCalendar(dosDate);
  if (!date) return 0;
  char* at = FourDigits(out, static_cast<unsigned>(int{date->year()}));
  *at++ = '-';
  at = TwoDigits(at, static_cast<unsigned>(date->month()));
  *at++ = '-';
  return static_cast<std::size_t>(TwoDigits(at, static_cast<unsigned>(date->day())) - out);
}

std::string FormatDosDate(std::uint16_t dosDate) {
  char text[kDosDateTextLength];
  return std::string(text, FormatDosDateTo(dosDate, text));
}

std::string IsoDosDate(std::uint16_t dosDate) {
  char text[kDosDateTextLength];
  return std::string(text, IsoDosDateTo(dosDate, text));
}

}  // namespace velmora
