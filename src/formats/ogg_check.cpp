#include <algorithm>
#include <array>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

// Logical streams open at once (a film's video, sound, subtitles); more is not an Ogg file
// anyone writes.
constexpr std::size_t kMaxStreams = 64;

struct OggCrcTable {
  std::array<std::uint32_t, 256> Values{};
  constexpr OggCrcTable() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
      Values[i] = c;
    }
  }
};

constexpr OggCrcTable kCrc;

struct Stream {
  std::uint32_t Serial = 0;
  std::uint32_t Sequence = 0;
};

}  // namespace

// Pages from the first one (which begins a stream) on, each with its CRC and the next sequence
// number of its stream, until every stream begun has had its last page; a chained file may
// begin new streams after that.
ContentCheck CheckOgg(Bytes b) {
  if (!Matches(b, 0, "OggS")) return ContentCheck::NotThisFormat();
  std::vector<Stream> open;
  std::uint64_t pos = 0;
  bool ended = false;
  while (true) {
    if (ended && !(Matches(b, pos, "OggS") && (U8(b, pos + 5) & 0x02) != 0))
      return ContentCheck::Valid(pos);
    if (!Has(b, pos, 27)) return ContentCheck::DamagedAt(pos < b.size() ? pos : b.size());
    if (!Matches(b, pos, "OggS") || b[pos + 4] != 0) return ContentCheck::DamagedAt(pos);
    const std::uint8_t flags = b[pos + 5];
    if ((flags & 0xF8) != 0) return ContentCheck::DamagedAt(pos + 5);
    const std::uint64_t segments = b[pos + 26];
    if (!Has(b, pos + 27, segments)) return ContentCheck::DamagedAt(pos);
    std::uint64_t body = 0;
    for (std::uint64_t i = 0; i < segments; ++i) body += b[pos + 27 + i];
    const std::uint64_t length = 27 + segments + body;
    if (!Has(b, pos, length)) return ContentCheck::DamagedAt(pos);
    std::uint32_t crc = 0;
    for (std::uint64_t i = 0; i < length; ++i) {
      const std::uint8_t c = (i >= 22 && i < 26) ? 0 : b[pos + i];
      crc = (crc << 8) ^ kCrc.Values[(crc >> 24) ^ c];
    }
    if (crc != Le32(b, pos + 22)) return ContentCheck::DamagedAt(pos);
    const std::uint32_t serial = Le32(b, pos + 14);
    const std::uint32_t sequence = Le32(b, pos + 18);
    auto stream =
        std::find_if(open.begin(), open.end(), [&](const Stream& s) { return s.Serial == serial; });
    if ((flags & 0x02) != 0) {
      if (stream != open.end() || open.size() >= kMaxStreams) return ContentCheck::DamagedAt(pos);
      open.push_back({serial, sequence});
      stream = open.end() - 1;
    } else {
      if (stream == open.end()) return ContentCheck::DamagedAt(pos + 14);
      if (sequence != stream->Sequence + 1) return ContentCheck::DamagedAt(pos + 18);
      stream->Sequence = sequence;
    }
    pos += length;
    if ((flags & 0x04) != 0) {
      open.erase(stream);
      ended = open.empty();
    }
  }
}

}  // namespace velmora
