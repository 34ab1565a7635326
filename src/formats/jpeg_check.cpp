/*
 * Follows a JPEG from marker to marker up to the end-of-image marker and returns the position just
 * after it, or the place where the chain breaks. Segments are skipped by their stated length; scan
 * data has none, so SkipEntropyData searches it for the next marker. Pixels are not decoded.
 */
#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

// Scans the entropy-coded data after a start of scan for the next marker: 0xFF 0x00 is a
// stuffed byte, 0xFF 0xD0-D7 a restart, 0xFF 0xFF fill.
std::uint64_t SkipEntropyData(Bytes b, std::uint64_t pos) {
  while (pos < b.size()) {
    if (b[pos] != 0xFF) {
      ++pos;
      continue;
    }
    if (pos + 1 >= b.size()) return b.size();
    const std::uint8_t next = b[pos + 1];
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
      pos += 2;
    } else if (next == 0xFF) {
      // Moves one byte only, so that the 0xFF directly before the marker code is where the caller
      // resumes.
      ++pos;
    } else {
      return pos;
    }
  }
  return pos;
}

}  // namespace

ContentCheck CheckJpeg(Bytes b) {
  if (!(U8(b, 0) == 0xFF && U8(b, 1) == 0xD8 && U8(b, 2) == 0xFF))
    return ContentCheck::NotThisFormat();
  bool sawFrame = false;
  // Leaves the third byte, 0xFF, to be read as the prefix of the first marker after SOI.
  std::uint64_t pos = 2;
  while (true) {
    if (pos >= b.size()) return ContentCheck::DamagedAt(b.size());
    if (b[pos] != 0xFF) return ContentCheck::DamagedAt(pos);
    while (pos < b.size() && b[pos] == 0xFF) ++pos;
    if (pos >= b.size()) return ContentCheck::DamagedAt(b.size());
    const std::uint8_t marker = b[pos];
    const std::uint64_t markerStart = pos - 1;
    ++pos;
    if (marker == 0xD9) {
      if (!sawFrame) return ContentCheck::DamagedAt(markerStart);
      return ContentCheck::Valid(pos);
    }
    if (marker == 0x00 || marker == 0xD8) return ContentCheck::DamagedAt(markerStart);
    // These markers stand alone, with no length to read.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (!Has(b, pos, 2)) return ContentCheck::DamagedAt(b.size());
    const std::uint16_t length = Be16(b, pos);
    if (length < 2) return ContentCheck::DamagedAt(pos);
    if (!Has(b, pos, length)) return ContentCheck::DamagedAt(b.size());
    // Start of frame: baseline, extended, progressive, lossless, arithmetic (not DHT/JPG/DAC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // Length (2), precision (1), height (2), width (2) and component count (1) make 8.
      if (length < 8) return ContentCheck::DamagedAt(pos);
      sawFrame = true;
    }
    pos += length;
    if (marker == 0xDA) {
      if (!sawFrame) return ContentCheck::DamagedAt(markerStart);
      // Tables or another scan may follow, as in progressive files, so the loop goes on.
      pos = SkipEntropyData(b, pos);
    }
  }
}

}  // namespace velmora
