/*
 * Turns a byte count into text with two decimals, the unit picked by the limits 1,048,576 and
 * 1,073,741,824; the two functions differ only below the first limit.
 */
#include "presentation/size_text.h"

#include <cstdio>

namespace velmora {

std::string FormatSize(std::uint64_t bytes) {
  char text[64];
  if (bytes < 1048576) {
    const std::uint64_t kilobytes = bytes / 1024;  // whole ones, so the decimals are always .00
    std::snprintf(text, sizeof text, "%-.2f KB", static_cast<double>(kilobytes));
  } else if (bytes < 1073741824) {
    // The unit is chosen before rounding, so 1,073,741,823 bytes give "1024.00 MB" and not "1.00
    // GB".
    std::snprintf(text, sizeof text, "%-.2f MB", static_cast<double>(bytes) / 1048576.0);
  } else {
    std::snprintf(text, sizeof text, "%-.2f GB", static_cast<double>(bytes) / 1073741824.0);
  }
  return text;
}

std::string FormatExactSize(std::uint64_t bytes) {
  char text[64];
  if (bytes < 1048576) {
    std::snprintf(text, sizeof text, "%-.2f KB", static_cast<double>(bytes) / 1024.0);
  } else if (bytes < 1073741824) {
    std::snprintf(text, sizeof text, "%-.2f MB", static_cast<double>(bytes) / 1048576.0);
  } else {
    std::snprintf(text, sizeof text, "%-.2f GB", static_cast<double>(bytes) / 1073741824.0);
  }
  return text;
}

}  // namespace velmora
