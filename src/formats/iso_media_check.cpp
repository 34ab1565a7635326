#include <string_view>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

constexpr int kMaxBoxDepth = 12;

bool IsContainer(Bytes b, std::uint64_t type) {
  for (const std::string_view name : {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf",
                                      "moof", "traf", "mvex", "udta", "iprp", "ipco", "mfra"}) {
    if (Matches(b, type, name)) return true;
  }
  return false;
}

// Four printable characters; metadata boxes begin with the copyright sign ("\xA9nam").
bool IsBoxType(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 4)) return false;
  for (std::uint64_t i = 0; i < 4; ++i) {
    const std::uint8_t c = b[off + i];
    if ((c < 0x20 || c > 0x7E) && !(i == 0 && c == 0xA9)) return false;
  }
  return true;
}

struct BoxWalk {
  Bytes B{};
  bool SawMovie = false;  // "moov", or "meta" for HEIF pictures
  bool SawData = false;   // "mdat"
};

// Walks the boxes between pos and end; returns the first position where they fail, or end.
std::uint64_t WalkBoxes(BoxWalk& walk, std::uint64_t pos, std::uint64_t end, int depth) {
  const Bytes b = walk.B;
  while (pos < end) {
    if (end - pos < 8) return pos;
    if (!Has(b, pos, 8)) return b.size();
    std::uint64_t size = Be32(b, pos);
    std::uint64_t header = 8;
    if (!IsBoxType(b, pos + 4)) return pos + 4;
    if (size == 1) {
      if (!Has(b, pos, 16)) return b.size();
      size = Be64(b, pos + 8);
      header = 16;
    } else if (size == 0) {
      size = end - pos;  // to the end of the file
    }
    if (size < header) return pos;
    if (size > end - pos) return Has(b, pos, size) ? pos : b.size();
    const std::uint64_t type = pos + 4;
    if (Matches(b, type, "moov") || Matches(b, type, "meta")) walk.SawMovie = true;
    if (Matches(b, type, "mdat")) walk.SawData = true;
    if (depth < kMaxBoxDepth) {
      std::uint64_t inner = 0;
      if (IsContainer(b, type)) inner = pos + header;
      // "meta" is a full box: version and flags come before its children.
      if (Matches(b, type, "meta")) inner = pos + header + 4;
      if (inner != 0 && inner <= pos + size) {
        if (!Has(b, pos, size)) return b.size();
        const std::uint64_t failed = WalkBoxes(walk, inner, pos + size, depth + 1);
        if (failed != pos + size) return failed;
      }
    }
    pos += size;
  }
  return end;
}

}  // namespace

ContentCheck CheckIsoMedia(Bytes b) {
  if (!Has(b, 0, 8)) return ContentCheck::NotThisFormat();
  const bool known = Matches(b, 4, "ftyp") || Matches(b, 4, "moov") || Matches(b, 4, "mdat") ||
                     Matches(b, 4, "wide") || Matches(b, 4, "free") || Matches(b, 4, "skip");
  if (!known) return ContentCheck::NotThisFormat();
  BoxWalk walk;
  walk.B = b;
  std::uint64_t pos = 0;
  // Top level one box at a time, so that the file's end is where its boxes stop.
  while (pos < b.size()) {
    if (!Has(b, pos, 8) || !IsFourCc(b, pos + 4)) break;
    std::uint64_t size = Be32(b, pos);
    if (size == 1) size = Has(b, pos, 16) ? Be64(b, pos + 8) : 0;
    if (size == 0) size = b.size() - pos;
    if (size < 8) break;
    if (size > b.size() - pos) {
      // A box header that reads as such but runs past the bytes: the file is cut short.
      return ContentCheck::DamagedAt(b.size());
    }
    const std::uint64_t failed = WalkBoxes(walk, pos, pos + size, 0);
    if (failed != pos + size) return ContentCheck::DamagedAt(failed);
    pos += size;
  }
  if (!walk.SawMovie || !walk.SawData) return ContentCheck::DamagedAt(pos);
  return ContentCheck::Valid(pos);
}

}  // namespace velmora
