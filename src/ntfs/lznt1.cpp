#include "ntfs/lznt1.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "volume/little_endian.h"

namespace velmora {

namespace {

constexpr std::uint16_t kLengthBits = 0x0FFF;
constexpr std::uint16_t kCompressedBit = 0x8000;
constexpr std::size_t kMaxChunkData = 0x1000;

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

    // The chunk's data, with room for a token that reads one byte past it; near the end of
    // the input it is copied out so that what lies past the input reads as zeros.
    const std::uint8_t* data = bytes.data() + std::min(in, n);
    std::array<std::uint8_t, kMaxChunkData + 2> padded;
    if (in > n || n - in < length + 2) {
      padded.fill(0);
      if (in < n) std::memcpy(padded.data(), bytes.data() + in, std::min(n - in, padded.size()));
      data = padded.data();
    }
    std::uint8_t* const chunk = output.data() + out;
    const std::size_t room = capacity - out;  // output bytes the chunk may fill
    std::size_t p = 0;                        // output bytes of this chunk
    std::size_t q = 0;                        // data bytes of this chunk consumed
    while (q < length) {
      // A flag byte before every eight tokens; its bits, lowest first, mark back-references.
      const std::uint8_t flags = data[q++];
      if (flags == 0 && length - std::min(length, q) >= 8 && room - p >= 8) {
        std::memcpy(chunk + p, data + q, 8);  // eight literals
        p += 8;
        q += 8;
        continue;
      }
      for (unsigned bit = 0; bit < 8 && q < length; ++bit) {
        if (((flags >> bit) & 1) == 0) {
          if (p < room) {
            chunk[p++] = data[q++];
          } else {
            q = length;
          }
          continue;
        }
        const std::uint16_t t = static_cast<std::uint16_t>(data[q] | (data[q + 1] << 8));
        q += 2;
        // The displacement takes 4 bits up to position 16 and one more each time the position
        // doubles past it; the length gets the rest.
        const unsigned wider =
            p <= 16 ? 0u
                    : std::min(12u, static_cast<unsigned>(std::bit_width(std::size_t{p - 1})) - 4);
        const std::size_t copyLength = (t & (std::size_t{0x0FFF} >> wider)) + 3;
        const std::size_t displacement = static_cast<std::size_t>(t >> (12 - wider)) + 1;
        const std::size_t source = displacement > p ? 0 : p - displacement;
        const std::size_t count = std::min(copyLength, room - p);
        const std::size_t distance = p - source;
        if (distance >= 16 && count <= 16 && room - p >= 16) {
          // Short copies, the common case, move as one block; what lands past the copy is
          // overwritten by the tokens that follow or lies past the decoded length.
          std::memcpy(chunk + p, chunk + source, 16);
        } else if (distance >= count) {
          std::memcpy(chunk + p, chunk + source, count);
        } else {
          for (std::size_t k = 0; k < count; ++k) chunk[p + k] = chunk[source + k];
        }
        p += count;
      }
    }
    const std::size_t base = out;
    out = std::min(base + p, capacity);
    in += q;
  }
  result.Length = out;
  return result;
}

}  // namespace velmora
