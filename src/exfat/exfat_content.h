// An exFAT item's content, live or deleted, written to an output sink (a file or the preview).
#pragma once

#include "platform/output_file.h"
#include "volume/content_gaps.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

// Writes the item's Size bytes to `sink`: from the clusters the scan chose (its FAT chain, or
// the run from its first cluster), with the bytes past its ValidDataLength as zeros, as Windows
// gives them. Clusters that cannot be read or lie past the heap or the source come out as zeros
// and are noted in `gaps`. False only when a write failed.
bool CopyExfatItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& sink,
                   ContentGaps* gaps = nullptr);

}  // namespace velmora
