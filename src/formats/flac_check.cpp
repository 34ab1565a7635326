#include <array>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

constexpr std::uint8_t kStreamInfo = 0;
constexpr std::uint8_t kInvalidBlock = 127;

struct Crc8Table {
  std::array<std::uint8_t, 256> Values{};
  constexpr Crc8Table() {
    for (int i = 0; i < 256; ++i) {
      auto c = static_cast<std::uint8_t>(i);
      for (int k = 0; k < 8; ++k)
        c = static_cast<std::uint8_t>((c & 0x80) ? (c << 1) ^ 0x07 : c << 1);
      Values[static_cast<std::size_t>(i)] = c;
    }
  }
};

struct Crc16Table {
  std::array<std::uint16_t, 256> Values{};
  constexpr Crc16Table() {
    for (int i = 0; i < 256; ++i) {
      auto c = static_cast<std::uint16_t>(i << 8);
      for (int k = 0; k < 8; ++k)
        c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x8005 : c << 1);
      Values[static_cast<std::size_t>(i)] = c;
    }
  }
};

constexpr Crc8Table kCrc8;
constexpr Crc16Table kCrc16;

struct FrameHeader {
  std::uint64_t Number = 0;  // the frame's number, or its first sample's with variable blocks
  std::uint64_t BlockSize = 0;
  std::uint64_t Length = 0;  // of the header
};

// A frame header at off whose CRC-8 holds, with the blocking strategy of the stream.
std::optional<FrameHeader> ReadFrameHeader(Bytes b, std::uint64_t off, bool variable) {
  if (!Has(b, off, 6) || b[off] != 0xFF || b[off + 1] != (variable ? 0xF9 : 0xF8))
    return std::nullopt;
  const std::uint8_t sizeCode = b[off + 2] >> 4;
  const std::uint8_t rateCode = b[off + 2] & 15;
  const std::uint8_t channels = b[off + 3] >> 4;
  const std::uint8_t depth = (b[off + 3] >> 1) & 7;
  if (sizeCode == 0 || rateCode == 15 || channels > 10 || depth == 3 || (b[off + 3] & 1) != 0)
    return std::nullopt;
  // The number, coded as UTF-8 is (up to 36 bits in seven bytes).
  std::uint64_t pos = off + 4;
  const std::uint8_t lead = b[pos];
  int more = 0;
  std::uint64_t number = 0;
  if (lead < 0x80) {
    number = lead;
  } else if (lead >= 0xC0 && lead < 0xFE) {
    while ((lead << (more + 1)) & 0x80) ++more;
    number = lead & (0x3F >> more);
  } else {
    return std::nullopt;
  }
  if (!Has(b, pos, std::uint64_t(1 + more) + 3)) return std::nullopt;
  for (int i = 1; i <= more; ++i) {
    const std::uint8_t c = b[pos + static_cast<std::uint64_t>(i)];
    if ((c & 0xC0) != 0x80) return std::nullopt;
    number = (number << 6) | (c & 0x3F);
  }
  pos += 1 + static_cast<std::uint64_t>(more);
  FrameHeader header;
  header.Number = number;
  if (sizeCode == 1) {
    header.BlockSize = 192;
  } else if (sizeCode <= 5) {
    header.BlockSize = std::uint64_t{576} << (sizeCode - 2);
  } else if (sizeCode == 6) {
    header.BlockSize = std::uint64_t{U8(b, pos)} + 1, pos += 1;
  } else if (sizeCode == 7) {
    header.BlockSize = std::uint64_t{Be16(b, pos)} + 1, pos += 2;
  } else {
    header.BlockSize = std::uint64_t{256} << (sizeCode - 8);
  }
  if (rateCode == 12) pos += 1;
  if (rateCode == 13 || rateCode == 14) pos += 2;
  if (!Has(b, pos, 1)) return std::nullopt;
  std::uint8_t crc = 0;
  for (std::uint64_t i = off; i < pos; ++i) crc = kCrc8.Values[crc ^ b[i]];
  if (crc != b[pos]) return std::nullopt;
  header.Length = pos + 1 - off;
  return header;
}

}  // namespace

// The metadata blocks from STREAMINFO to the last one, then the frames: each frame ends where
// its CRC-16 closes and the next frame's header (CRC-8, the next number) begins, the last one
// where the samples STREAMINFO counts are complete. The audio itself is not decoded.
ContentCheck CheckFlac(Bytes b) {
  if (!Matches(b, 0, "fLaC")) return ContentCheck::NotThisFormat();
  std::uint64_t pos = 4;
  std::uint64_t totalSamples = 0;
  std::uint64_t minFrame = 0;
  std::uint64_t maxFrame = 0;
  bool first = true;
  while (true) {
    if (!Has(b, pos, 4)) return ContentCheck::DamagedAt(b.size());
    const std::uint8_t type = b[pos] & 0x7F;
    const bool last = (b[pos] & 0x80) != 0;
    const std::uint64_t length = (std::uint64_t{b[pos + 1]} << 16) | Be16(b, pos + 2);
    if (type == kInvalidBlock || first != (type == kStreamInfo) ||
        (type == kStreamInfo && length != 34))
      return ContentCheck::DamagedAt(pos);
    if (!Has(b, pos + 4, length)) return ContentCheck::DamagedAt(b.size());
    if (first) {
      const std::uint64_t info = pos + 4;
      minFrame = (std::uint64_t{b[info + 4]} << 16) | Be16(b, info + 5);
      maxFrame = (std::uint64_t{b[info + 7]} << 16) | Be16(b, info + 8);
      totalSamples = ((std::uint64_t{b[info + 13]} & 15) << 32) | Be32(b, info + 14);
      first = false;
    }
    pos += 4 + length;
    if (last) break;
  }
  if (pos == b.size() && totalSamples == 0) return ContentCheck::Valid(pos);  // no audio yet
  if (!Has(b, pos, 2)) return ContentCheck::DamagedAt(b.size());
  const bool variable = b[pos + 1] == 0xF9;
  std::optional<FrameHeader> frame = ReadFrameHeader(b, pos, variable);
  if (!frame || frame->Number != 0) return ContentCheck::DamagedAt(pos);
  std::uint64_t frames = 0;
  std::uint64_t samples = 0;
  while (true) {
    const std::uint64_t start = pos;
    samples += frame->BlockSize;
    ++frames;
    const bool lastFrame = totalSamples != 0 && samples >= totalSamples;
    const std::uint64_t expected = variable ? samples : frames;
    // A frame is at least its header, a subframe header and the CRC-16.
    std::uint64_t at = start + frame->Length + 1 + 2;
    std::uint16_t crc = 0;
    std::uint64_t summed = start;
    std::optional<FrameHeader> next;
    bool closed = false;
    for (; at <= b.size(); ++at) {
      if (maxFrame != 0 && at - start > maxFrame) break;
      for (; summed < at - 2; ++summed)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrc16.Values[(crc >> 8) ^ b[summed]]);
      if (crc != Be16(b, at - 2)) continue;
      if (minFrame != 0 && at - start < minFrame) continue;
      if (lastFrame) {
        closed = true;
        break;
      }
      if (at < b.size() && b[at] == 0xFF) {
        next = ReadFrameHeader(b, at, variable);
        if (next && next->Number == expected) break;
        next.reset();
      }
    }
    if (closed) return ContentCheck::Valid(at);
    if (!next) {
      // Without a count of the samples the stream ends with the last frame that closes.
      if (totalSamples == 0) {
        // Search again for the first closing position.
        crc = 0;
        for (std::uint64_t i = start; i + 2 <= b.size(); ++i) {
          crc = static_cast<std::uint16_t>((crc << 8) ^ kCrc16.Values[(crc >> 8) ^ b[i]]);
          if (i + 1 - start >= frame->Length + 1 && crc == Be16(b, i + 1))
            return ContentCheck::Valid(i + 3);
        }
      }
      return ContentCheck::DamagedAt(start);
    }
    pos = at;
    frame = next;
  }
}

}  // namespace velmora
