#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

// Inflating is what costs time: a member that inflates to more than this, or to more than
// kMaxRatio times what it has consumed once past the first kFreeOutput bytes (all members
// counted), is taken for a decompression bomb rather than followed to its end.
constexpr std::uint64_t kMaxOutput = 4ull << 30;
constexpr std::uint64_t kFreeOutput = 64ull << 20;
constexpr std::uint64_t kMaxRatio = 256;

struct Inflater {
  z_stream Stream{};
  bool Ready = false;
  Inflater() { Ready = inflateInit2(&Stream, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (Ready) inflateEnd(&Stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

// One member: its header, the deflate data inflated (into a scratch buffer) to check its CRC and
// length, the trailer. Returns the member's end, or the verdict when it fails.
ContentCheck CheckMember(Bytes b, std::uint64_t pos, std::uint64_t& inflated) {
  if (!Has(b, pos, 10)) return ContentCheck::DamagedAt(b.size());
  if (b[pos + 2] != 8) return ContentCheck::DamagedAt(pos + 2);
  const std::uint8_t flags = b[pos + 3];
  if ((flags & 0xE0) != 0) return ContentCheck::DamagedAt(pos + 3);
  std::uint64_t at = pos + 10;
  if ((flags & 0x04) != 0) {
    if (!Has(b, at, 2)) return ContentCheck::DamagedAt(b.size());
    at += 2 + std::uint64_t{Le16(b, at)};
  }
  for (const std::uint8_t text : {std::uint8_t{0x08}, std::uint8_t{0x10}}) {  // name, comment
    if ((flags & text) == 0) continue;
    while (at < b.size() && b[at] != 0) ++at;
    ++at;
  }
  if ((flags & 0x02) != 0) at += 2;
  if (at > b.size()) return ContentCheck::DamagedAt(b.size());

  Inflater inflater;
  if (!inflater.Ready) return ContentCheck::DamagedAt(at);
  std::array<Bytef, 64 * 1024> scratch;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t produced = 0;
  std::uint64_t consumed = at;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (inflater.Stream.avail_in == 0) {
      if (consumed >= b.size()) return ContentCheck::DamagedAt(b.size());
      const std::uint64_t chunk = std::min<std::uint64_t>(b.size() - consumed, UINT_MAX / 2);
      // zlib's input pointer is not const; it does not write through it.
      inflater.Stream.next_in = const_cast<Bytef*>(b.data() + consumed);
      inflater.Stream.avail_in = static_cast<uInt>(chunk);
      consumed += chunk;
    }
    inflater.Stream.next_out = scratch.data();
    inflater.Stream.avail_out = static_cast<uInt>(scratch.size());
    status = inflate(&inflater.Stream, Z_NO_FLUSH);
    const std::size_t out = scratch.size() - inflater.Stream.avail_out;
    crc = crc32(crc, scratch.data(), static_cast<uInt>(out));
    produced += out;
    inflated += out;
    const std::uint64_t read = consumed - inflater.Stream.avail_in;
    if (inflated > kMaxOutput || (inflated > kFreeOutput && inflated / kMaxRatio > read))
      return ContentCheck::DamagedAt(consumed - inflater.Stream.avail_in);
    if (status != Z_OK && status != Z_STREAM_END) {
      if (status == Z_BUF_ERROR && consumed >= b.size()) return ContentCheck::DamagedAt(b.size());
      return ContentCheck::DamagedAt(consumed - inflater.Stream.avail_in);
    }
  }
  const std::uint64_t trailer = consumed - inflater.Stream.avail_in;
  if (!Has(b, trailer, 8)) return ContentCheck::DamagedAt(b.size());
  if (Le32(b, trailer) != static_cast<std::uint32_t>(crc)) return ContentCheck::DamagedAt(trailer);
  if (Le32(b, trailer + 4) != static_cast<std::uint32_t>(produced))
    return ContentCheck::DamagedAt(trailer + 4);
  return ContentCheck::Valid(trailer + 8);
}

}  // namespace

ContentCheck CheckGzip(Bytes b) {
  if (!(U8(b, 0) == 0x1F && U8(b, 1) == 0x8B)) return ContentCheck::NotThisFormat();
  std::uint64_t pos = 0;
  std::uint64_t inflated = 0;  // by all members so far
  // Members may follow one another (gzip of concatenated files).
  while (true) {
    const ContentCheck member = CheckMember(b, pos, inflated);
    if (member.Verdict != ContentVerdict::Valid) return member;
    pos = member.Offset;
    if (!(U8(b, pos) == 0x1F && U8(b, pos + 1) == 0x8B && U8(b, pos + 2) == 8)) return member;
  }
}

}  // namespace velmora
