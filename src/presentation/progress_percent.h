// The whole percentage a progress pair stands for, as every page shows it.
#pragma once

#include <cstdint>

namespace velmora {

// done * 100 / total, truncated; a total of 0 is 0 % (nothing to measure yet) and a done count
// at or above the total is 100 %.
constexpr std::uint32_t ProgressPercent(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0;
  if (done >= total) return 100;
  return static_cast<std::uint32_t>(static_cast<double>(done) * 100.0 / static_cast<double>(total));
}

}  // namespace velmora
