// Bounds-checked readers over a span for the format checks: a field past the end reads as 0,
// so every check also tests Has() before it trusts a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora::formats {

using Bytes = std::span<const std::uint8_t>;

inline bool Has(Bytes b, std::uint64_t off, std::uint64_t n) {
  return off <= b.size() && b.size() - off >= n;
}

inline std::uint8_t U8(Bytes b, std::uint64_t off) { return off < b.size() ? b[off] : 0; }

inline std::uint16_t Be16(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 2)) return 0;
  return static_cast<std::uint16_t>((b[off] << 8) | b[off + 1]);
}

inline std::uint32_t Be32(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 4)) return 0;
  return (static_cast<std::uint32_t>(b[off]) << 24) |
         (static_cast<std::uint32_t>(b[off + 1]) << 16) |
         (static_cast<std::uint32_t>(b[off + 2]) << 8) | b[off + 3];
}

inline std::uint64_t Be64(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 8)) return 0;
  return (static_cast<std::uint64_t>(Be32(b, off)) << 32) | Be32(b, off + 4);
}

inline std::uint16_t Le16(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 2)) return 0;
  return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}

inline std::uint32_t Le32(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 4)) return 0;
  return static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
         (static_cast<std::uint32_t>(b[off + 2]) << 16) |
         (static_cast<std::uint32_t>(b[off + 3]) << 24);
}

inline std::uint64_t Le64(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 8)) return 0;
  return static_cast<std::uint64_t>(Le32(b, off)) |
         (static_cast<std::uint64_t>(Le32(b, off + 4)) << 32);
}

inline bool Matches(Bytes b, std::uint64_t off, std::string_view text) {
  if (!Has(b, off, text.size())) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (b[off + i] != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

// A four-character code of printable ASCII (chunk and box types).
inline bool IsFourCc(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 4)) return false;
  for (std::uint64_t i = 0; i < 4; ++i) {
    if (b[off + i] < 0x20 || b[off + i] > 0x7E) return false;
  }
  return true;
}

}  // namespace velmora::formats
