#include "volume/dos_date.h"

#include <cstdio>

namespace velmora {

std::optional<std::chrono::year_month_day> DosDateToCalendar(std::uint16_t dosDate) {
  if (dosDate == 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{1980 + (dosDate >> 9)},
                                         std::chrono::month{(dosDate >> 5) & 0x0Fu},
                                         std::chrono::day{dosDate & 0x1Fu}};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::uint16_t CalendarToDosDate(std::chrono::year_month_day date) {
  const int year = static_cast<int>(date.year());
  if (!date.ok() || year < 1980 || year > 2107) return 0;
  return static_cast<std::uint16_t>(((year - 1980) << 9) |
                                    (static_cast<unsigned>(date.month()) << 5) |
                                    static_cast<unsigned>(date.day()));
}

std::string FormatDosDate(std::uint16_t dosDate) {
  const auto date = DosDateToCalendar(dosDate);
  if (!date) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%d", static_cast<unsigned>(date->month()),
                static_cast<unsigned>(date->day()), static_cast<int>(date->year()));
  return text;
}

std::string IsoDosDate(std::uint16_t dosDate) {
  const auto date = DosDateToCalendar(dosDate);
  if (!date) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date->year()),
                static_cast<unsigned>(date->month()), static_cast<unsigned>(date->day()));
  return text;
}

}  // namespace velmora
