// Bounds-checked little-endian readers for on-disk structures: a field past the end reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

inline std::uint8_t le8(std::span<const std::uint8_t> b, std::size_t off) {
  return off < b.size() ? b[off] : 0;
}

inline std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t off) {
  if (off > b.size() || b.size() - off < 2) return 0;
  return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}

inline std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t off) {
  if (off > b.size() || b.size() - off < 4) return 0;
  return static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
         (static_cast<std::uint32_t>(b[off + 2]) << 16) |
         (static_cast<std::uint32_t>(b[off + 3]) << 24);
}

inline std::uint64_t le64(std::span<const std::uint8_t> b, std::size_t off) {
  if (off > b.size() || b.size() - off < 8) return 0;
  return static_cast<std::uint64_t>(le32(b, off)) |
         (static_cast<std::uint64_t>(le32(b, off + 4)) << 32);
}

// Little-endian unsigned value of `width` bytes (0 to 8); 0 when it does not fit in the buffer.
inline std::uint64_t leN(std::span<const std::uint8_t> b, std::size_t off, std::size_t width) {
  if (width > 8 || off > b.size() || b.size() - off < width) return 0;
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(b[off + i]) << (8 * i);
  return v;
}

}  // namespace velmora
