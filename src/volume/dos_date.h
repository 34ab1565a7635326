// DOS dates (day bits 0-4, month bits 5-8, year - 1980 bits 9-15) as calendar dates and text.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// The calendar date of a DOS date; none for 0 or a day or month that does not exist.
std::optional<std::chrono::year_month_day> DosDateToCalendar(std::uint16_t dosDate);

// The date word of a calendar date; 0 outside 1980-01-01 to 2107-12-31.
std::uint16_t CalendarToDosDate(std::chrono::year_month_day date);

// "%02d-%02d-%d" as month, day, year, as the found-data list prints it; empty for no date.
std::string FormatDosDate(std::uint16_t dosDate);

// "YYYY-MM-DD"; empty for no date.
std::string IsoDosDate(std::uint16_t dosDate);

// The two texts above written to `out`, which holds kDosDateTextLength characters, for
// listings of many items; the length written, 0 for no date.
inline constexpr std::size_t kDosDateTextLength = 10;
std::size_t FormatDosDateTo(std::uint16_t dosDate, char* out);
std::size_t IsoDosDateTo(std::uint16_t dosDate, char* out);

}  // namespace velmora
