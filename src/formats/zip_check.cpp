/*
 * Judges whether a byte buffer holds a complete ZIP archive and where it ends. One position moves
 * forward through the local entries, whose offsets are collected, then through the central
 * directory, which is checked entry by entry against that list, then through the end records,
 * which must agree with both. The first mismatch stops the walk with its offset; data that runs
 * out is reported at the buffer's end. Compressed data is stepped over, not unpacked, and its CRC
 * is not compared.
 */
#include <vector>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

// Read as little-endian numbers, so the low bytes 0x50 and 0x4B are the 'P' and 'K' that
// NextHeader tests first.
constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kDataDescriptor = 0x08074B50;
constexpr std::uint32_t kZip64End = 0x06064B50;
constexpr std::uint32_t kZip64Locator = 0x07064B50;
constexpr std::uint32_t kEnd = 0x06054B50;

// A ZIP64 extra field's 64-bit sizes, in the order the 32-bit fields that hold 0xFFFFFFFF appear.
struct Sizes {
  std::uint64_t Compressed = 0;
  std::uint64_t LocalOffset = 0;
};

// A 64-bit field is present just for a 32-bit one that is full, so the flags decide where each
// lies: with only offsetFull set the offset is at pos + 4, with all three at pos + 20. Values that
// are not full are returned as they were passed in.
Sizes ReadZip64(Bytes b, std::uint64_t extra, std::uint64_t extraLength, bool uncompressedFull,
                bool compressedFull, bool offsetFull, Sizes sizes) {
  std::uint64_t pos = extra;
  while (pos + 4 <= extra + extraLength) {
    const std::uint16_t id = Le16(b, pos);
    const std::uint16_t length = Le16(b, pos + 2);
    if (id == 1) {
      std::uint64_t field = pos + 4;
      if (uncompressedFull) field += 8;
      if (compressedFull) sizes.Compressed = Le64(b, field), field += 8;
      if (offsetFull) sizes.LocalOffset = Le64(b, field);
      break;
    }
    // Id and length take 4 bytes before the payload, so even an empty field moves the loop on.
    pos += 4 + std::uint64_t{length};
  }
  return sizes;
}

// Finds the next local or central header signature from pos (for entries whose sizes come
// after their data).
std::uint64_t NextHeader(Bytes b, std::uint64_t pos) {
  for (; pos + 4 <= b.size(); ++pos) {
    if (b[pos] == 'P' && b[pos + 1] == 'K') {
      const std::uint32_t sig = Le32(b, pos);
      if (sig == kLocalHeader || sig == kCentralHeader) return pos;
    }
  }
  return b.size();
}

}  // namespace

// Walks forward: local entries, the central directory, its end record. The central directory
// must name the local entries found, at their offsets, and the end record the directory.
ContentCheck CheckZip(Bytes b) {
  if (Le32(b, 0) != kLocalHeader) return ContentCheck::NotThisFormat();
  std::vector<std::uint64_t> locals;
  std::uint64_t pos = 0;
  while (Has(b, pos, 4) && Le32(b, pos) == kLocalHeader) {
    if (!Has(b, pos, 30)) return ContentCheck::DamagedAt(b.size());
    locals.push_back(pos);
    const std::uint16_t flags = Le16(b, pos + 6);
    const std::uint64_t nameLength = Le16(b, pos + 26);
    const std::uint64_t extraLength = Le16(b, pos + 28);
    const std::uint64_t data = pos + 30 + nameLength + extraLength;
    if (data > b.size()) return ContentCheck::DamagedAt(b.size());
    Sizes sizes{Le32(b, pos + 18)};
    if (sizes.Compressed == 0xFFFFFFFFu)
      sizes = ReadZip64(b, pos + 30 + nameLength, extraLength, Le32(b, pos + 22) == 0xFFFFFFFFu,
                        true, false, sizes);
    // Bit 3 says that the sizes follow the data. With a zero size here the end of the data is
    // unknown, so the next header is searched for, which passes over the descriptor too.
    if ((flags & 0x08) != 0 && sizes.Compressed == 0) {
      pos = NextHeader(b, data);
      if (pos >= b.size()) return ContentCheck::DamagedAt(b.size());
      continue;
    }
    // data is at most b.size() here, so the subtraction cannot wrap, while adding a 64-bit size to
    // data could.
    if (sizes.Compressed > b.size() - data) return ContentCheck::DamagedAt(b.size());
    pos = data + sizes.Compressed;
    if ((flags & 0x08) != 0) {
      // The descriptor: an optional signature, the CRC, two sizes of 4 (or 8 in ZIP64) bytes.
      const bool signature = Le32(b, pos) == kDataDescriptor;
      // With the signature the length is 4 + 12 = 16; if no header follows there, the sizes are
      // taken as 8 bytes each and it becomes 24.
      std::uint64_t length = (signature ? 4 : 0) + 12;
      const std::uint64_t after = pos + length;
      const std::uint32_t next = Le32(b, after);
      if (next != kLocalHeader && next != kCentralHeader) length += 8;
      pos += length;
    }
  }
  const std::uint64_t directory = pos;
  std::size_t entries = 0;
  while (Has(b, pos, 4) && Le32(b, pos) == kCentralHeader) {
    if (!Has(b, pos, 46)) return ContentCheck::DamagedAt(b.size());
    const std::uint64_t nameLength = Le16(b, pos + 28);
    const std::uint64_t extraLength = Le16(b, pos + 30);
    const std::uint64_t commentLength = Le16(b, pos + 32);
    const std::uint64_t next = pos + 46 + nameLength + extraLength + commentLength;
    if (next > b.size()) return ContentCheck::DamagedAt(b.size());
    Sizes sizes{Le32(b, pos + 20), Le32(b, pos + 42)};
    sizes = ReadZip64(b, pos + 46 + nameLength, extraLength, Le32(b, pos + 24) == 0xFFFFFFFFu,
                      sizes.Compressed == 0xFFFFFFFFu, sizes.LocalOffset == 0xFFFFFFFFu, sizes);
    // The directory must list the entries in the order of the local ones. A match also shows that
    // the offset is a header the first loop has bounds-checked, which the reads of its name below
    // rely on.
    if (entries >= locals.size() || locals[entries] != sizes.LocalOffset)
      return ContentCheck::DamagedAt(pos + 42);
    // The central and the local entry name the same file.
    const std::uint64_t local = sizes.LocalOffset;
    if (Le16(b, local + 26) != nameLength) return ContentCheck::DamagedAt(local + 26);
    for (std::uint64_t i = 0; i < nameLength; ++i) {
      if (b[local + 30 + i] != b[pos + 46 + i]) return ContentCheck::DamagedAt(local + 30 + i);
    }
    ++entries;
    pos = next;
  }
  if (!Has(b, pos, 4)) return ContentCheck::DamagedAt(b.size());
  std::uint64_t recordedEntries = 0;
  std::uint64_t recordedOffset = 0;
  if (Le32(b, pos) == kZip64End) {
    if (!Has(b, pos, 56)) return ContentCheck::DamagedAt(b.size());
    recordedEntries = Le64(b, pos + 32);
    recordedOffset = Le64(b, pos + 48);
    // The stored size leaves out the record's first 12 bytes: 44 gives the 56 checked above.
    pos += 12 + Le64(b, pos + 4);
    if (!Has(b, pos, 20)) return ContentCheck::DamagedAt(b.size());
    if (Le32(b, pos) != kZip64Locator) return ContentCheck::DamagedAt(pos);
    pos += 20;
  }
  if (!Has(b, pos, 4)) return ContentCheck::DamagedAt(b.size());
  if (Le32(b, pos) != kEnd) return ContentCheck::DamagedAt(pos);
  if (!Has(b, pos, 22)) return ContentCheck::DamagedAt(b.size());
  const std::uint16_t count = Le16(b, pos + 10);
  const std::uint32_t offset = Le32(b, pos + 16);
  // A full field leaves the ZIP64 value in place; any other value replaces it.
  if (count != 0xFFFF) recordedEntries = count;
  if (offset != 0xFFFFFFFFu) recordedOffset = offset;
  // The second test catches local entries that the directory does not list.
  if (recordedEntries != entries || entries != locals.size())
    return ContentCheck::DamagedAt(pos + 10);
  if (recordedOffset != directory) return ContentCheck::DamagedAt(pos + 16);
  const std::uint64_t end = pos + 22 + std::uint64_t{Le16(b, pos + 20)};
  if (end > b.size()) return ContentCheck::DamagedAt(b.size());
  return ContentCheck::Valid(end);
}

}  // namespace velmora
