#include <algorithm>
#include <string_view>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

bool IsSpace(std::uint8_t c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0;
}
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

std::uint64_t SkipSpace(Bytes b, std::uint64_t pos, std::uint64_t end) {
  while (pos < end && IsSpace(b[pos])) ++pos;
  return pos;
}

// A decimal number of at most 18 digits at pos; returns false when there is none.
bool ReadNumber(Bytes b, std::uint64_t& pos, std::uint64_t end, std::uint64_t& value) {
  value = 0;
  const std::uint64_t start = pos;
  while (pos < end && IsDigit(b[pos]) && pos - start < 18) value = value * 10 + (b[pos++] - '0');
  return pos != start;
}

std::uint64_t Find(Bytes b, std::uint64_t from, std::uint64_t end, std::string_view text) {
  const auto first = b.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(from, end));
  const auto last = b.begin() + static_cast<std::ptrdiff_t>(end);
  const auto it = std::search(first, last, text.begin(), text.end(), [](std::uint8_t a, char c) {
    return a == static_cast<std::uint8_t>(c);
  });
  return static_cast<std::uint64_t>(it - b.begin());
}

// "N G obj" at pos.
bool IsObjectAt(Bytes b, std::uint64_t pos, std::uint64_t end) {
  std::uint64_t n = 0;
  if (!ReadNumber(b, pos, end, n)) return false;
  pos = SkipSpace(b, pos, end);
  if (!ReadNumber(b, pos, end, n)) return false;
  pos = SkipSpace(b, pos, end);
  return Matches(b.first(end), pos, "obj");
}

// The cross-reference table at pos: its subsections' entries in use must each point at their
// object. Returns 0 when it holds, else where it fails.
std::uint64_t CheckXrefTable(Bytes b, std::uint64_t pos, std::uint64_t end) {
  pos += 4;
  for (int sections = 0; sections < 4096; ++sections) {
    pos = SkipSpace(b, pos, end);
    if (Matches(b.first(end), pos, "trailer")) return 0;
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    const std::uint64_t header = pos;
    if (!ReadNumber(b, pos, end, first)) return header;
    pos = SkipSpace(b, pos, end);
    if (!ReadNumber(b, pos, end, count)) return header;
    pos = SkipSpace(b, pos, end);
    if (count > (end - pos) / 20) return header;
    for (std::uint64_t i = 0; i < count; ++i, pos += 20) {
      std::uint64_t field = pos;
      std::uint64_t offset = 0;
      if (!ReadNumber(b, field, end, offset) || field - pos != 10) return pos;
      const std::uint8_t kind = U8(b, pos + 17);
      if (kind == 'n' && !IsObjectAt(b, offset, end)) return pos;
      if (kind != 'n' && kind != 'f') return pos + 17;
    }
  }
  return pos;
}

}  // namespace

// The file runs from "%PDF-" to the last "%%EOF" (incremental updates add more) before any
// next "%PDF-"; that last "startxref" must point at a cross-reference table or stream.
ContentCheck CheckPdf(Bytes b) {
  if (!Matches(b, 0, "%PDF-")) return ContentCheck::NotThisFormat();
  const std::uint64_t limit = Find(b, 5, b.size(), "%PDF-");
  std::uint64_t lastEof = 0;
  for (std::uint64_t at = Find(b, 5, limit, "%%EOF"); at < limit;
       at = Find(b, at + 5, limit, "%%EOF"))
    lastEof = at;
  if (lastEof == 0) return ContentCheck::DamagedAt(limit);
  std::uint64_t end = lastEof + 5;
  if (end < limit && b[end] == '\r') ++end;
  if (end < limit && b[end] == '\n') ++end;
  const std::uint64_t window = lastEof > 64 ? lastEof - 64 : 0;
  std::uint64_t startxref = 0;
  for (std::uint64_t at = Find(b, window, lastEof, "startxref"); at < lastEof;
       at = Find(b, at + 1, lastEof, "startxref"))
    startxref = at;
  if (startxref == 0) return ContentCheck::DamagedAt(lastEof);
  std::uint64_t pos = SkipSpace(b, startxref + 9, lastEof);
  std::uint64_t xref = 0;
  if (!ReadNumber(b, pos, lastEof, xref) || xref >= startxref)
    return ContentCheck::DamagedAt(startxref);
  if (Matches(b, xref, "xref")) {
    const std::uint64_t failed = CheckXrefTable(b, xref, startxref);
    if (failed != 0) return ContentCheck::DamagedAt(failed);
  } else if (!IsObjectAt(b, xref, startxref)) {
    return ContentCheck::DamagedAt(xref);
  }
  return ContentCheck::Valid(end);
}

}  // namespace velmora
