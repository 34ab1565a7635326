// A byte count as the pages show it: KB below 1 MiB, MB below 1 GiB, else GB, two decimals.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The drive lists' form: whole kilobytes below 1 MiB ("512.00 KB"), exact MB and GB above.
std::string FormatSize(std::uint64_t bytes);

// The found-data and processing pages' form, divided exactly in every unit: 1536 bytes give
// "1.50 KB", 1,048,575 bytes "1024.00 KB".
std::string FormatExactSize(std::uint64_t bytes);

}  // namespace velmora
