// A FAT item's content, live or deleted, written to an output sink (a file or the preview).
#pragma once

#include <cstdint>

#include "platform/output_file.h"
#include "volume/content_gaps.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

// Deleting a file zeroes its FAT entries, so its chain is trusted only when its length agrees
// with the size: with L = clusters * clusterBytes, L - clusterBytes <= size <= L. Otherwise the
// clusters are read consecutively from the first one.
bool ChainFitsSize(std::uint64_t chainClusters, std::uint64_t clusterBytes, std::uint64_t size);

// Writes the item's Size bytes to `file`. A live file is read through its chain, the part past
// the chain's end (it ended early or looped) coming out as zeros. Clusters that cannot be read,
// or that lie past the end of the volume or the source, come out as zeros, so the output keeps
// its full size; but a Size larger than the volume ends at the first such cluster. `gaps` (when
// given) receives every part that is zeros or left out. False only when a write failed (what was
// written before stays).
bool CopyFatItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& file,
                 ContentGaps* gaps = nullptr);

}  // namespace velmora
