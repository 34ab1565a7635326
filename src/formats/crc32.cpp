#include "formats/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace velmora::formats {

std::uint32_t Crc32(Bytes b, std::uint64_t off, std::uint64_t length) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt at a time.
  while (length > 0) {
    const auto chunk = static_cast<uInt>(std::min<std::uint64_t>(length, UINT_MAX / 2));
    crc = crc32(crc, b.data() + off, chunk);
    off += chunk;
    length -= chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace velmora::formats
