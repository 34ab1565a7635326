/*
 * Finds where a TIFF ends by following its directories (IFDs), since no total length is read from
 * the header. CheckTiff settles the byte order and hands the first offset to WalkIfd, which loops
 * along the chain and recurses into sub-IFDs. Both it and CheckExtents push End out to the
 * furthest byte referenced and put the first failure in Failed, all in one shared TiffWalk. End is
 * a usable length only if Failed is still 0 after the walk.
 */
#include <algorithm>
#include <set>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

constexpr int kMaxIfdDepth = 4;
constexpr int kMaxIfds = 512;

struct TiffWalk {
  Bytes B{};
  bool Big = false;  // "MM": big-endian
  // Starts past the 8-byte header and only grows, as the parts may lie in any order.
  std::uint64_t End = 8;
  std::uint64_t Failed = 0;  // 0: none yet
  std::set<std::uint32_t> Seen;
  int Ifds = 0;

  std::uint16_t U16(std::uint64_t off) const { return Big ? Be16(B, off) : Le16(B, off); }
  std::uint32_t U32(std::uint64_t off) const { return Big ? Be32(B, off) : Le32(B, off); }
};

// Bytes per value of a field type; 0 marks an unknown type, which WalkIfd reports as damage.
std::uint64_t TypeSize(std::uint16_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;
    case 5:
    case 10:
    case 12:
      return 8;
    default:
      return 0;
  }
}

// Keeps the first failure, so callers unwinding from a nested walk cannot replace it.
void Fail(TiffWalk& walk, std::uint64_t at) {
  if (walk.Failed == 0) walk.Failed = at;
}

// The extent of an array of offsets (strips, tiles) with their byte counts.
void CheckExtents(TiffWalk& walk, std::uint64_t entry, std::uint64_t offsets, std::uint64_t counts,
                  std::uint32_t n, std::uint16_t offsetType, std::uint16_t countType) {
  // Type 3 is read as 16-bit and anything else as 32-bit, so the caller admits only types 3 and 4.
  const auto read = [&](std::uint64_t base, std::uint16_t type, std::uint32_t i) -> std::uint64_t {
    return type == 3 ? walk.U16(base + std::uint64_t{2} * i)
                     : walk.U32(base + std::uint64_t{4} * i);
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint64_t start = read(offsets, offsetType, i);
    const std::uint64_t length = read(counts, countType, i);
    if (start + length > walk.B.size()) return Fail(walk, entry);
    walk.End = std::max(walk.End, start + length);
  }
}

// pointedFrom is where offset was read; a bad or repeated offset is reported there.
void WalkIfd(TiffWalk& walk, std::uint32_t offset, std::uint64_t pointedFrom, int depth) {
  while (offset != 0 && walk.Failed == 0) {
    // An offset seen before fails, which stops a chain that loops back on itself.
    if (!walk.Seen.insert(offset).second || ++walk.Ifds > kMaxIfds) return Fail(walk, pointedFrom);
    const Bytes b = walk.B;
    if (offset < 8 || !Has(b, offset, 2)) return Fail(walk, pointedFrom);
    const std::uint16_t count = walk.U16(offset);
    const std::uint64_t entries = offset + std::uint64_t{2};
    // Twelve bytes an entry, then the 4-byte offset of the next IFD: 10 entries in an IFD at 8 run
    // from 10 to 130, and the IFD ends at 134.
    if (count == 0 || !Has(b, entries, std::uint64_t{12} * count + 4))
      return Fail(walk, Has(b, offset, 2) && count == 0 ? offset : b.size());
    walk.End = std::max(walk.End, entries + std::uint64_t{12} * count + 4);
    // Offsets and counts are separate entries, so both are noted here and compared once the loop
    // is done.
    std::uint64_t stripOffsets = 0, stripCounts = 0;
    std::uint32_t stripN = 0, countN = 0;
    std::uint16_t stripType = 0, countType = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint64_t e = entries + std::uint64_t{12} * i;
      const std::uint16_t tag = walk.U16(e);
      const std::uint16_t type = walk.U16(e + 2);
      const std::uint32_t n = walk.U32(e + 4);
      const std::uint64_t unit = TypeSize(type);
      if (unit == 0) return Fail(walk, e + 2);
      const std::uint64_t bytes = unit * n;
      std::uint64_t value = e + 8;
      // Up to four bytes sit in the entry itself; more are stored elsewhere and the field holds
      // their offset. Two values of type 3 fit, two of type 4 need 8 bytes and do not.
      if (bytes > 4) {
        value = walk.U32(e + 8);
        if (value + bytes > b.size()) return Fail(walk, e);
        walk.End = std::max(walk.End, value + bytes);
      }
      if (tag == 273 || tag == 324) {  // strip or tile offsets
        stripOffsets = value, stripN = n, stripType = type;
      } else if (tag == 279 || tag == 325) {  // their byte counts
        stripCounts = value, countN = n, countType = type;
      } else if ((tag == 330 || tag == 34665 || tag == 34853) && depth < kMaxIfdDepth &&
                 (type == 4 || type == 13)) {
        // Sub-IFDs, the Exif IFD, the GPS IFD.
        for (std::uint32_t k = 0; k < n && k < 64 && walk.Failed == 0; ++k)
          WalkIfd(walk, walk.U32(value + std::uint64_t{4} * k), e, depth + 1);
      }
    }
    // With neither entry present both numbers are 0 and nothing is checked; unequal numbers are
    // damage.
    if (stripN != 0 && stripN == countN && (stripType == 3 || stripType == 4) &&
        (countType == 3 || countType == 4))
      CheckExtents(walk, entries, stripOffsets, stripCounts, stripN, stripType, countType);
    else if (stripN != countN)
      return Fail(walk, entries);
    pointedFrom = entries + std::uint64_t{12} * count;
    offset = walk.U32(pointedFrom);
  }
}

}  // namespace

ContentCheck CheckTiff(Bytes b) {
  const bool little = Matches(b, 0, "II*") && U8(b, 3) == 0;
  const bool big = Matches(b, 0, "MM") && U8(b, 2) == 0 && U8(b, 3) == 42;
  if (!little && !big) return ContentCheck::NotThisFormat();
  if (!Has(b, 0, 8)) return ContentCheck::DamagedAt(b.size());
  TiffWalk walk;
  walk.B = b;
  walk.Big = big;
  const std::uint32_t first = walk.U32(4);
  if (first == 0) return ContentCheck::DamagedAt(4);
  WalkIfd(walk, first, 4, 0);
  // A CR2 names its raw image's IFD in the header as well; the chain passes it, or it is walked
  // on its own.
  if (little && Matches(b, 8, "CR") && U8(b, 10) == 2 && walk.Failed == 0) {
    if (!Has(b, 0, 16)) return ContentCheck::DamagedAt(b.size());
    const std::uint32_t raw = walk.U32(12);
    if (raw == 0) return ContentCheck::DamagedAt(12);
    // Walking an IFD already in Seen would count as a loop and fail a good file.
    if (walk.Seen.count(raw) == 0) WalkIfd(walk, raw, 12, 0);
  }
  if (walk.Failed != 0)
    return ContentCheck::DamagedAt(std::min<std::uint64_t>(walk.Failed, b.size()));
  return ContentCheck::Valid(walk.End);
}

}  // namespace velmora
