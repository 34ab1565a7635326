#include "ntfs/lznt1.h"

#include <algorithm>
#include <cstring>

#include "volume/little_endian.h"

namespace velmora {

namespace {

constexpr std::uint16_t kLengthBits = 0x0FFF;
constexpr std::uint16_t kCompressedBit = 0x8000;

}  // namespace

bool LooksLznt1(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  std::size_t p = 0;
  for (;;) {
    const std::uint16_t header = le16(bytes, p);
    p += 2;
    std::size_t length = header & kLengthBits;
    if (length != 0) {
      length += 1;
      p += length;
    }
    if (p >= n) return p == n;
    if (length == 0) return true;
  }
}

Lznt1Result Lznt1Decode(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> output) {
  const std::size_t n = bytes.size();
  const std::size_t capacity = output.size();
  Lznt1Result result;
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < n && out < capacity) {
    const std::uint16_t header = le16(bytes, in);
    in += 2;
    std::size_t length = header & kLengthBits;
    if (length == 0) break;
    length += 1;

    if ((header & kCompressedBit) == 0) {
      if (out + length > capacity) {
        result.StoredOverflow = true;
        break;
      }
      // Bytes past the input stay the zeros the caller gave.
      const std::size_t available = in < n ? std::min(length, n - in) : 0;
      if (available > 0) std::memcpy(output.data() + out, bytes.data() + in, available);
      in += length;
      out += length;
      continue;
    }

    const std::size_t base = out;
    std::size_t p = 0;  // output bytes of this chunk
    std::size_t q = 0;  // data bytes of this chunk consumed
    std::size_t token = 0;
    std::uint8_t flags = 0;
    while (q < length) {
      if (token % 8 == 0) {
        flags = le8(bytes, in + q);
        q += 1;
        if (q >= length) break;
      }
      const bool backReference = (flags >> (token % 8)) & 1;
      ++token;
      if (!backReference) {
        if (base + p < capacity) {
          output[base + p] = le8(bytes, in + q);
          ++p;
          ++q;
        } else {
          q = length;
        }
        continue;
      }
      const std::uint16_t t = le16(bytes, in + q);
      q += 2;
      std::uint16_t mask = 0x0FFF;
      unsigned shift = 12;
      if (p != 0) {
        for (std::size_t d = p - 1; d >= 16; d >>= 1) {
          mask >>= 1;
          shift -= 1;
        }
      }
      const std::size_t copyLength = std::size_t{static_cast<std::uint16_t>(t & mask)} + 3;
      const std::size_t displacement = std::size_t{static_cast<std::uint16_t>(t >> shift)} + 1;
      std::size_t source = displacement > p ? 0 : p - displacement;
      for (std::size_t k = 0; k < copyLength && base + p < capacity; ++k) {
        output[base + p] = output[base + source];
        ++p;
        ++source;
      }
    }
    out = std::min(base + p, capacity);
    in += q;
  }
  result.Length = out;
  return result;
}

}  // namespace velmora
