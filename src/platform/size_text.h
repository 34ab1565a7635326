// A byte count as the pages show it: KB below 1 MiB, MB below 1 GiB, else GB, two decimals.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

std::string FormatSize(std::uint64_t bytes);

}  // namespace velmora
