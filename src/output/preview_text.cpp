#include "output/preview_text.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Valid UTF-8 over the whole span, a sequence cut by its end included.
bool IsUtf8(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    std::uint8_t low = 0x80;   // bounds of the second byte, which rule out overlong forms,
    std::uint8_t high = 0xBF;  // surrogates and code points above U+10FFFF
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= bytes.size()) return true;  // cut by the end of what is judged
      const std::uint8_t next = bytes[i + k];
      if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool AllowedControl(std::uint8_t b) {
  return b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == 0x0B || b == 0x1A || b == 0x1B;
}

}  // namespace

TextGuess GuessPreviewText(std::span<const std::uint8_t> bytes) {
  TextGuess guess;
  if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return {true, TextEncoding::Utf8, 3};
  if (StartsWith(bytes, {0xFF, 0xFE})) return {true, TextEncoding::Utf16LE, 2};
  if (StartsWith(bytes, {0xFE, 0xFF})) return {true, TextEncoding::Utf16BE, 2};
  const std::span<const std::uint8_t> start = bytes.first(std::min(bytes.size(), kTextSniffLength));
  guess.Encoding = IsUtf8(start) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  if (start.empty()) return guess;
  std::size_t controls = 0;
  for (const std::uint8_t b : start) {
    if (b == 0) return guess;
    if ((b < 0x20 && !AllowedControl(b)) || b == 0x7F) ++controls;
  }
  // A stray control byte now and then (a form of markup, a damaged cluster) still reads as text.
  guess.IsText = controls * 100 <= start.size();
  return guess;
}

char16_t Windows1252Char(std::uint8_t b) {
  static constexpr std::array<char16_t, 32> kHigh = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
  return static_cast<char16_t>(b);
}

}  // namespace velmora
