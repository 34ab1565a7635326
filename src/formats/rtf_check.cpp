#include <algorithm>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

bool IsLetter(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

// Groups balanced from "{\rtf" to the brace that closes the first one (and the line end after
// it); control words read as such, so that "\{" and "\}" are text and "\binN" skips N bytes of
// binary data. Control characters other than line ends and tabs have no place in RTF.
ContentCheck CheckRtf(Bytes b) {
  if (!Matches(b, 0, "{\\rtf")) return ContentCheck::NotThisFormat();
  std::uint64_t depth = 0;
  std::uint64_t pos = 0;
  while (pos < b.size()) {
    const std::uint8_t c = b[pos];
    if (c == '{') {
      ++depth;
      ++pos;
    } else if (c == '}') {
      ++pos;
      if (--depth == 0) {
        if (U8(b, pos) == '\r') ++pos;
        if (U8(b, pos) == '\n') ++pos;
        return ContentCheck::Valid(pos);
      }
    } else if (c == '\\') {
      const std::uint64_t word = pos + 1;
      if (word >= b.size()) break;
      if (!IsLetter(b[word])) {
        if (b[word] < 0x20 && b[word] != '\r' && b[word] != '\n')
          return ContentCheck::DamagedAt(word);
        pos = word + 1;  // a control symbol: "\{", "\\", "\'"...
        continue;
      }
      std::uint64_t end = word;
      while (end < b.size() && end - word < 32 && IsLetter(b[end])) ++end;
      const bool binary = end - word == 3 && Matches(b, word, "bin");
      std::uint64_t parameter = 0;
      const std::uint64_t digits = end + (U8(b, end) == '-' ? 1 : 0);
      end = digits;
      while (end < b.size() && end - digits < 10 && IsDigit(b[end]))
        parameter = parameter * 10 + (b[end++] - '0');
      if (U8(b, end) == ' ') ++end;
      if (binary) {
        if (parameter > b.size() - std::min<std::uint64_t>(end, b.size())) break;
        end += parameter;
      }
      pos = end;
    } else if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') {
      return ContentCheck::DamagedAt(pos);
    } else {
      ++pos;
    }
  }
  return ContentCheck::DamagedAt(b.size());
}

}  // namespace velmora
