#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

namespace {

constexpr int kMaxListDepth = 8;

struct RiffWalk {
  Bytes B{};
  bool SawFormat = false;  // WAVE "fmt ", WebP "VP8 "/"VP8L"/"VP8X", AVI "hdrl"
  bool SawData = false;    // WAVE "data", AVI "movi"
};

// Walks the chunks between begin and end; returns the position of the first failure, or end.
std::uint64_t WalkChunks(RiffWalk& walk, std::uint64_t pos, std::uint64_t end, int depth) {
  const Bytes b = walk.B;
  while (pos < end) {
    if (end - pos < 8) return pos;
    if (!Has(b, pos, 8)) return b.size();
    if (!IsFourCc(b, pos)) return pos;
    const std::uint64_t length = Le32(b, pos + 4);
    if (length > end - pos - 8) return pos + 4;
    if (Matches(b, pos, "fmt ") || Matches(b, pos, "VP8 ") || Matches(b, pos, "VP8L") ||
        Matches(b, pos, "VP8X"))
      walk.SawFormat = true;
    if (Matches(b, pos, "data")) walk.SawData = true;
    if (Matches(b, pos, "LIST") && length >= 4) {
      if (!Has(b, pos + 8, 4)) return b.size();
      if (Matches(b, pos + 8, "hdrl")) walk.SawFormat = true;
      if (Matches(b, pos + 8, "movi")) walk.SawData = true;
      // The movie data is a stream of chunks too, but large and walked by players, not here.
      if (depth < kMaxListDepth && !Matches(b, pos + 8, "movi")) {
        const std::uint64_t failed = WalkChunks(walk, pos + 12, pos + 8 + length, depth + 1);
        if (failed != pos + 8 + length) return failed;
      }
    }
    pos += 8 + length + (length & 1);
  }
  return end;
}

}  // namespace

ContentCheck CheckRiff(Bytes b) {
  if (!Matches(b, 0, "RIFF")) return ContentCheck::NotThisFormat();
  if (!Has(b, 0, 12)) return ContentCheck::DamagedAt(b.size());
  if (!IsFourCc(b, 8)) return ContentCheck::NotThisFormat();
  const std::uint64_t end = 8 + std::uint64_t{Le32(b, 4)};
  if (end < 12) return ContentCheck::DamagedAt(4);
  RiffWalk walk;
  walk.B = b;
  // A last chunk's pad byte is often left out of the RIFF size.
  std::uint64_t failed = WalkChunks(walk, 12, end + 1, 0);
  if (failed == end + 1 || failed == end) failed = end;
  if (failed != end) return ContentCheck::DamagedAt(failed);
  if (!Has(b, 0, end)) return ContentCheck::DamagedAt(b.size());
  const bool wave = Matches(b, 8, "WAVE");
  const bool webp = Matches(b, 8, "WEBP");
  const bool avi = Matches(b, 8, "AVI ");
  if ((wave || webp || avi) && !walk.SawFormat) return ContentCheck::DamagedAt(12);
  if ((wave || avi) && !walk.SawData) return ContentCheck::DamagedAt(end);
  return ContentCheck::Valid(end);
}

}  // namespace velmora
