/*
 * Rebuilds a picture split over two runs by choosing where its first part ends and testing later
 * clusters as the second part. JoinJpegFragments measures the first part, walks the area's ranges
 * in batches and drops clusters with a cheap byte test. TryContinuation gives each survivor the
 * costly test, a check for the end followed by a full decode. Both work in the caller's `file`
 * buffer, which each attempt overwrites, so its contents count only when a result is returned.
 */
#include "carving/jpeg_fragments.h"

#include <algorithm>

#include "carving/carved_types.h"
#include "carving/jpeg_reach.h"
#include "formats/content_check.h"

namespace velmora {

namespace {

// How many free clusters after the first part are tried as the continuation.
constexpr std::uint64_t kMaxCandidates = 65536;
constexpr std::uint64_t kBatchBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kFirstRestBytes = std::uint64_t{1} << 20;

// The JPEG made of `head` and the bytes from `sector` on, if its check finds its end and the
// whole picture decodes; its length in `file` then.
std::optional<std::uint64_t> TryContinuation(const VolumeState& volume,
                                             std::span<const std::uint8_t> head,
                                             std::uint64_t sector,
                                             std::vector<std::uint8_t>& file) {
  const std::uint64_t most = CarveMaxBytes(ContentFormat::Jpeg) - head.size();
  // The read grows fourfold, 1 MiB, 4 MiB, 16 MiB and on up to `most`, so a wrong candidate costs
  // little while a large picture can still reach its end.
  for (std::uint64_t rest = kFirstRestBytes;; rest = std::min(rest * 4, most)) {
    file.assign(head.begin(), head.end());
    file.resize(static_cast<std::size_t>(head.size() + rest));
    if (!volume.ReadSectorsByUnit(std::span(file).subspan(head.size()), sector, 8))
      return std::nullopt;
    const ContentCheck check = CheckJpeg(file);
    // An end inside `head` owes nothing to the candidate. Asking for one past it also keeps the
    // caller's second run from being empty.
    if (check.Verdict == ContentVerdict::Valid && check.Offset > head.size()) {
      file.resize(static_cast<std::size_t>(check.Offset));
      if (DecodeJpegReach(file).Complete) return check.Offset;
      return std::nullopt;
    }
    // Damage reported at the very end of the buffer means the check ran out of bytes, and a longer
    // read may help. Any other outcome rejects the candidate.
    if (check.Verdict != ContentVerdict::Damaged || check.Offset < file.size() || rest == most)
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<CarvedRun>> JoinJpegFragments(const VolumeState& volume,
                                                        const CarveArea& area, std::uint64_t sector,
                                                        std::span<const std::uint8_t> first,
                                                        std::vector<std::uint8_t>& file) {
  const std::uint64_t step = std::max<std::uint64_t>(area.StepSectors, 1);
  const std::uint64_t clusterBytes = step * kSectorSize;
  const JpegReach reach = DecodeJpegReach(first);
  if (!reach.Started || reach.Complete || reach.StopsAt < clusterBytes) return std::nullopt;
  // One deadline covers both cut positions, while `tried` starts again for each.
  const auto deadline = std::chrono::steady_clock::now() + kJpegJoinBudget;
  std::vector<std::uint8_t> batch;
  const std::uint64_t errorCluster = reach.StopsAt / clusterBytes;
  // With 4096-byte clusters and a stop at byte 10000, `errorCluster` is 2: the head is first 8192
  // bytes, then 4096. The second condition keeps at least one cluster in the head.
  for (std::uint64_t back = 0; back < 2 && errorCluster > back; ++back) {
    const std::uint64_t headBytes = (errorCluster - back) * clusterBytes;
    if (headBytes > first.size()) continue;
    const auto head = first.first(static_cast<std::size_t>(headBytes));
    // The first part's own clusters and the one after it (where the decode failed) are passed.
    const std::uint64_t from = sector + headBytes / kSectorSize + step;
    std::uint64_t tried = 0;
    for (const SectorRange& range : area.Ranges) {
      const std::uint64_t end = range.First + range.Count;
      if (end <= from) continue;
      std::uint64_t at = std::max(range.First, from);
      // Rounds up to the range's own cluster grid: a range from sector 100 with a step of 8 and a
      // start of 110 gives 116.
      at = range.First + (at - range.First + step - 1) / step * step;
      for (; at < end && tried < kMaxCandidates; at += kBatchBytes / kSectorSize) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        const std::uint64_t count = std::min(kBatchBytes / kSectorSize, end - at);
        batch.resize(static_cast<std::size_t>(count * kSectorSize));
        // A batch that cannot be read is passed over whole and adds nothing to `tried`.
        if (!volume.ReadSectorsByUnit(batch, at, step)) continue;
        for (std::uint64_t c = 0; c + step <= count && tried < kMaxCandidates; c += step, ++tried) {
          const auto cluster = std::span(batch).subspan(static_cast<std::size_t>(c * kSectorSize),
                                                        static_cast<std::size_t>(clusterBytes));
          // Zeros are what unused space holds, not a picture's data.
          if (std::all_of(cluster.begin(), cluster.end(), [](std::uint8_t b) { return b == 0; }) ||
              !LooksLikeEntropyData(cluster))
            continue;
          if (const auto length = TryContinuation(volume, head, at + c, file)) {
            return std::vector<CarvedRun>{{sector, headBytes}, {at + c, *length - headBytes}};
          }
        }
      }
      if (tried >= kMaxCandidates) break;
    }
  }
  return std::nullopt;
}

}  // namespace velmora
