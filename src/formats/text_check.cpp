#include <algorithm>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

// Text that fails within its first sector was never text; later, its clusters were reused.
constexpr std::uint64_t kLeadIn = 512;

bool IsTextControl(std::uint32_t c) { return c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The first byte that is not valid UTF-8 text (no C0 controls but tab, line ends, form feed).
std::uint64_t Utf8Failure(Bytes b, std::uint64_t pos) {
  while (pos < b.size()) {
    const std::uint8_t c = b[pos];
    if (c < 0x80) {
      if ((c < 0x20 && !IsTextControl(c)) || c == 0x7F) return pos;
      ++pos;
      continue;
    }
    std::uint64_t length = 0;
    std::uint32_t min = 0;
    if (c >= 0xC2 && c <= 0xDF)
      length = 2, min = 0x80;
    else if (c >= 0xE0 && c <= 0xEF)
      length = 3, min = 0x800;
    else if (c >= 0xF0 && c <= 0xF4)
      length = 4, min = 0x10000;
    else
      return pos;
    if (!Has(b, pos, length)) return pos;
    std::uint32_t value = c & (0x7F >> length);
    for (std::uint64_t i = 1; i < length; ++i) {
      if ((b[pos + i] & 0xC0) != 0x80) return pos;
      value = (value << 6) | (b[pos + i] & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return pos;
    pos += length;
  }
  return pos;
}

// Single-byte text (Latin-1, Windows code pages): no controls but the usual ones.
std::uint64_t SingleByteFailure(Bytes b) {
  for (std::uint64_t pos = 0; pos < b.size(); ++pos) {
    const std::uint8_t c = b[pos];
    if ((c < 0x20 && !IsTextControl(c)) || c == 0x7F) return pos;
  }
  return b.size();
}

std::uint64_t Utf16Failure(Bytes b, bool big) {
  std::uint64_t pos = 2;
  while (pos + 2 <= b.size()) {
    const std::uint16_t unit = big ? Be16(b, pos) : Le16(b, pos);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const std::uint16_t low = big ? Be16(b, pos + 2) : Le16(b, pos + 2);
      if (!Has(b, pos, 4) || low < 0xDC00 || low > 0xDFFF) return pos;
      pos += 4;
      continue;
    }
    if ((unit >= 0xDC00 && unit <= 0xDFFF) || (unit < 0x20 && !IsTextControl(unit)) || unit == 0x7F)
      return pos;
    pos += 2;
  }
  return pos;
}

}  // namespace

ContentCheck CheckText(Bytes b) {
  std::uint64_t failure = 0;
  if (Has(b, 0, 2) && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    failure = Utf16Failure(b, b[0] == 0xFE);
  } else {
    const std::uint64_t start = Matches(b, 0, "\xEF\xBB\xBF") ? 3 : 0;
    failure = Utf8Failure(b, start);
    if (failure != b.size() && start == 0) failure = std::max(failure, SingleByteFailure(b));
  }
  if (failure >= b.size()) return ContentCheck::Valid(b.size());
  // A character cut at the end is a file cut short, wherever that is.
  if (failure < kLeadIn && b.size() - failure >= 4) return ContentCheck::NotThisFormat();
  return ContentCheck::DamagedAt(failure);
}

}  // namespace velmora
