/*
 * Walks a GIF block by block, from the header through extensions and images to the trailer, and
 * returns the file's end or the position of the fault. Image data is stepped over by its sub-block
 * lengths and not decompressed. After each jump the position is tested against the size before the
 * next read.
 */
#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

// Data sub-blocks: a length byte, that many bytes, up to a zero length. Returns the position
// after the terminator, or 0 when the bytes run out.
std::uint64_t SkipSubBlocks(Bytes b, std::uint64_t pos) {
  while (pos < b.size()) {
    const std::uint8_t length = b[pos];
    ++pos;
    if (length == 0) return pos;
    pos += length;
  }
  return 0;
}

}  // namespace

ContentCheck CheckGif(Bytes b) {
  if (!Matches(b, 0, "GIF87a") && !Matches(b, 0, "GIF89a")) return ContentCheck::NotThisFormat();
  if (!Has(b, 0, 13)) return ContentCheck::DamagedAt(b.size());
  std::uint64_t pos = 13;
  const std::uint8_t screenFlags = b[10];
  // The low three bits plus one are the exponent of the colour count, at three bytes a colour: 7
  // gives 3 << 8 = 768 bytes.
  if ((screenFlags & 0x80) != 0) pos += 3u << ((screenFlags & 7) + 1);
  bool sawImage = false;
  while (true) {
    if (pos >= b.size()) return ContentCheck::DamagedAt(b.size());
    const std::uint8_t introducer = b[pos];
    if (introducer == 0x3B) {
      if (!sawImage) return ContentCheck::DamagedAt(pos);
      return ContentCheck::Valid(pos + 1);
    }
    if (introducer == 0x21) {
      if (!Has(b, pos, 2)) return ContentCheck::DamagedAt(b.size());
      // An extension's fixed fields are a sub-block too, so stepping over introducer and label is
      // enough for any label.
      const std::uint64_t next = SkipSubBlocks(b, pos + 2);
      if (next == 0) return ContentCheck::DamagedAt(b.size());
      pos = next;
    } else if (introducer == 0x2C) {
      if (!Has(b, pos, 11)) return ContentCheck::DamagedAt(b.size());
      const std::uint8_t flags = b[pos + 9];
      pos += 10;
      if ((flags & 0x80) != 0) pos += 3u << ((flags & 7) + 1);
      if (pos >= b.size()) return ContentCheck::DamagedAt(b.size());
      const std::uint8_t codeSize = b[pos];
      // Codes start one bit wider than this value and GIF caps them at 12 bits, hence the limit of
      // 11.
      if (codeSize < 1 || codeSize > 11) return ContentCheck::DamagedAt(pos);
      const std::uint64_t next = SkipSubBlocks(b, pos + 1);
      if (next == 0) return ContentCheck::DamagedAt(b.size());
      pos = next;
      sawImage = true;
    } else {
      return ContentCheck::DamagedAt(pos);
    }
  }
}

}  // namespace velmora
