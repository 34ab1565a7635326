// The CRC-32 (zlib's) of a stretch of the bytes a format check walks, of any length.
#pragma once

#include <cstdint>

#include "formats/byte_reader.h"

namespace velmora::formats {

// The CRC-32 of `length` bytes from `off`; the caller has checked that they lie in `b`.
std::uint32_t Crc32(Bytes b, std::uint64_t off, std::uint64_t length);

}  // namespace velmora::formats
