// Delivering one non-resident $DATA stream from its run list: plain clusters, sparse holes and
// LZNT1 compression units.
#pragma once

#include <cstdint>
#include <span>

#include "ntfs/data_runs.h"
#include "platform/output_file.h"
#include "volume/content_gaps.h"
#include "volume/volume_context.h"

namespace velmora {

// Clusters in one compression unit.
inline constexpr std::uint32_t kCompressionUnitClusters = 16;

// How the runs are to be read.
struct StreamLayout {
  // The attribute is compressed: its clusters form units of 16, aligned on the stream's cluster
  // numbers, each stored plain (16 real clusters) or as LZNT1 in fewer clusters. Otherwise a
  // hole is only a hole, and real clusters are never decoded.
  bool Compressed = false;
  // Bytes of the stream that were ever written; what lies past them on disk is stale and is
  // delivered as zeros.
  std::uint64_t InitializedSize = ~std::uint64_t{0};
};

// Writes the stream, cut at `size` bytes, to `file`. Holes (sparse runs) deliver zeros; a
// compression unit held in fewer than 16 real clusters is decoded when its bytes look like
// LZNT1 (also the last, partial unit of a file, which has no hole after it). Unreadable clusters
// come out as zeros; the preview (OutputSink::IsPreview) ends before them with false instead.
// A run list that ends before `size` is followed by zeros up to it. `gaps` (when given) receives
// every zero-filled part that stands for content that could not be read: unreadable clusters,
// clusters past the end of the volume or the source, the part no run covers (for a compressed
// unit with an unreadable cluster, the whole unit). Holes and the part past the initialized
// size are not gaps. False when a write failed.
bool WriteDataRuns(const VolumeState& volume, const RunList& runs, std::uint64_t size,
                   OutputSink& file, StreamLayout layout = {}, ContentGaps* gaps = nullptr);

}  // namespace velmora
