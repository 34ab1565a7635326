/*
 * Measures a PNG by stepping from chunk to chunk until IEND, whose end is the reported length, so
 * bytes after it are not looked at. A mismatch in the first four signature bytes means another
 * format; from the fifth on it counts as damage.
 */
#include <zlib.h>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

ContentCheck CheckPng(Bytes b) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!Has(b, 0, 4)) return ContentCheck::NotThisFormat();
  for (std::size_t i = 0; i < 8; ++i) {
    if (i >= b.size()) return ContentCheck::DamagedAt(b.size());
    if (b[i] != kSignature[i])
      return i < 4 ? ContentCheck::NotThisFormat() : ContentCheck::DamagedAt(i);
  }
  std::uint64_t pos = 8;
  bool first = true;
  while (true) {
    if (!Has(b, pos, 8)) return ContentCheck::DamagedAt(b.size());
    const std::uint32_t length = Be32(b, pos);
    // This bound also keeps length + 4 within zlib's 32-bit uInt below.
    if (length > 0x7FFFFFFFu) return ContentCheck::DamagedAt(pos);
    for (std::uint64_t i = 0; i < 4; ++i) {
      const std::uint8_t c = b[pos + 4 + i];
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return ContentCheck::DamagedAt(pos + 4);
    }
    const bool header = Matches(b, pos + 4, "IHDR");
    // IHDR must come first and cannot come again.
    if (first != header || (header && length != 13)) return ContentCheck::DamagedAt(pos);
    first = false;
    if (!Has(b, pos + 8, std::uint64_t{length} + 4)) return ContentCheck::DamagedAt(b.size());
    const std::uint32_t stored = Be32(b, pos + 8 + length);
    // The CRC covers type and data but not the length field.
    const auto computed =
        static_cast<std::uint32_t>(crc32(0L, b.data() + pos + 4, static_cast<uInt>(length + 4)));
    if (stored != computed) return ContentCheck::DamagedAt(pos);
    const bool end = Matches(b, pos + 4, "IEND");
    // Length, type and CRC take 12 bytes: a 13-byte IHDR at 8 puts the next chunk at 33.
    pos += 12 + std::uint64_t{length};
    if (end) return ContentCheck::Valid(pos);
  }
}

}  // namespace velmora
