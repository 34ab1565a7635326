#include <algorithm>

#include "formats/byte_reader.h"
#include "formats/content_check.h"
#include "formats/crc32.h"

namespace velmora {

using namespace formats;

namespace {

// RAR's own limit on a RAR 5 header; a longer one is not a header.
constexpr std::uint64_t kMaxHeader5 = 2 * 1024 * 1024;

// RAR 1.5 to 4: 7-byte block heads (CRC-16 from the CRC-32 of the rest of the head, type,
// flags, size), a block's data after its head, the end-of-archive block last.
ContentCheck CheckRar4(Bytes b) {
  std::uint64_t pos = 7;
  bool sawMain = false;
  while (true) {
    if (!Has(b, pos, 7)) return ContentCheck::DamagedAt(std::min<std::uint64_t>(pos, b.size()));
    const std::uint8_t type = b[pos + 2];
    const std::uint16_t flags = Le16(b, pos + 3);
    const std::uint64_t headSize = Le16(b, pos + 5);
    if (headSize < 7 || type < 0x73 || type > 0x7B || sawMain == (type == 0x73))
      return ContentCheck::DamagedAt(pos);
    if (!Has(b, pos, headSize)) return ContentCheck::DamagedAt(pos);
    if ((Crc32(b, pos + 2, headSize - 2) & 0xFFFF) != Le16(b, pos))
      return ContentCheck::DamagedAt(pos);
    if (type == 0x73) {
      sawMain = true;
      // Headers encrypted with the archive's password cannot be walked without it.
      if ((flags & 0x0080) != 0) return ContentCheck::Valid(b.size());
    }
    if (type == 0x7B) return ContentCheck::Valid(pos + headSize);
    std::uint64_t data = 0;
    if (type == 0x74 || type == 0x7A) {
      if (headSize < 32) return ContentCheck::DamagedAt(pos);
      data = Le32(b, pos + 7);
      if ((flags & 0x0100) != 0) {
        if (headSize < 40) return ContentCheck::DamagedAt(pos);
        data |= std::uint64_t{Le32(b, pos + 32)} << 32;
      }
    } else if ((flags & 0x8000) != 0) {
      if (headSize < 11) return ContentCheck::DamagedAt(pos);
      data = Le32(b, pos + 7);
    }
    const std::uint64_t start = pos + headSize;
    if (data > b.size() - start) return ContentCheck::DamagedAt(b.size());
    // A stored file whole in this volume and not encrypted: its CRC-32 covers its data.
    const bool stored = type == 0x74 && b[pos + 25] == 0x30 && (flags & 0x0007) == 0;
    if (stored && Crc32(b, start, data) != Le32(b, pos + 16)) return ContentCheck::DamagedAt(start);
    pos = start + data;
  }
}

// A RAR 5 variable-length number: seven bits a byte, low first, at most ten bytes.
bool ReadVint(Bytes b, std::uint64_t& pos, std::uint64_t end, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (pos >= end || pos >= b.size()) return false;
    const std::uint8_t c = b[pos++];
    value |= std::uint64_t{c & 0x7Fu} << shift;
    if ((c & 0x80) == 0) return true;
  }
  return false;
}

// An extra area's records; true when one of them is a file's encryption record.
bool HasEncryptionRecord(Bytes b, std::uint64_t pos, std::uint64_t end) {
  for (int i = 0; i < 64 && pos < end; ++i) {
    std::uint64_t size = 0, type = 0;
    if (!ReadVint(b, pos, end, size)) return false;
    const std::uint64_t next = pos + size;
    if (!ReadVint(b, pos, end, type)) return false;
    if (type == 1) return true;
    if (size > end - std::min(pos, end)) return false;
    pos = next;
  }
  return false;
}

// RAR 5: heads with a CRC-32 over their size and content, sizes and fields as variable-length
// numbers, from the main head to the end-of-archive head.
ContentCheck CheckRar5(Bytes b) {
  std::uint64_t pos = 8;
  bool sawMain = false;
  while (true) {
    const std::uint64_t block = pos;
    if (!Has(b, pos, 7)) return ContentCheck::DamagedAt(std::min<std::uint64_t>(pos, b.size()));
    std::uint64_t at = pos + 4;
    std::uint64_t headSize = 0;
    if (!ReadVint(b, at, pos + 7, headSize) || headSize == 0 || headSize > kMaxHeader5)
      return ContentCheck::DamagedAt(block);
    const std::uint64_t headEnd = at + headSize;
    if (!Has(b, at, headSize)) return ContentCheck::DamagedAt(block);
    if (Crc32(b, block + 4, headEnd - block - 4) != Le32(b, block))
      return ContentCheck::DamagedAt(block);
    std::uint64_t type = 0, flags = 0, extraSize = 0, dataSize = 0;
    if (!ReadVint(b, at, headEnd, type) || !ReadVint(b, at, headEnd, flags))
      return ContentCheck::DamagedAt(block);
    if ((flags & 1) != 0 && !ReadVint(b, at, headEnd, extraSize))
      return ContentCheck::DamagedAt(block);
    if ((flags & 2) != 0 && !ReadVint(b, at, headEnd, dataSize))
      return ContentCheck::DamagedAt(block);
    if (extraSize > headEnd - at || type == 0 || type > 5 || sawMain == (type == 1))
      return ContentCheck::DamagedAt(block);
    sawMain = true;
    // Heads after an encryption head are encrypted: not to be walked without the password.
    if (type == 4) return ContentCheck::Valid(b.size());
    if (type == 5) return ContentCheck::Valid(headEnd);
    if (dataSize > b.size() - headEnd) return ContentCheck::DamagedAt(b.size());
    if (type == 2 && (flags & 0x18) == 0) {
      // A stored file whole in this volume: its CRC-32, when given, covers its data.
      std::uint64_t fileFlags = 0, unpacked = 0, attributes = 0, compression = 0;
      if (!ReadVint(b, at, headEnd, fileFlags) || !ReadVint(b, at, headEnd, unpacked) ||
          !ReadVint(b, at, headEnd, attributes))
        return ContentCheck::DamagedAt(block);
      if ((fileFlags & 2) != 0) at += 4;
      const std::uint64_t crcAt = at;
      if ((fileFlags & 4) != 0) at += 4;
      if (!ReadVint(b, at, headEnd, compression)) return ContentCheck::DamagedAt(block);
      const bool stored = ((compression >> 7) & 7) == 0;
      const bool encrypted = HasEncryptionRecord(b, headEnd - extraSize, headEnd);
      if (stored && !encrypted && (fileFlags & 4) != 0 && unpacked == dataSize &&
          Crc32(b, headEnd, dataSize) != Le32(b, crcAt))
        return ContentCheck::DamagedAt(headEnd);
    }
    pos = headEnd + dataSize;
  }
}

}  // namespace

ContentCheck CheckRar(Bytes b) {
  if (!Matches(b, 0, "Rar!")) return ContentCheck::NotThisFormat();
  if (!Has(b, 0, 7)) return ContentCheck::DamagedAt(b.size());
  if (b[4] != 0x1A || b[5] != 0x07) return ContentCheck::DamagedAt(4);
  if (b[6] == 0x00) return CheckRar4(b);
  if (b[6] == 0x01 && U8(b, 7) == 0x00) return CheckRar5(b);
  return ContentCheck::DamagedAt(6);
}

}  // namespace velmora
