// An NTFS item's content, resident, non-resident or LZNT1-compressed, written to an output sink
// (a file or the preview).
#pragma once

#include <cstdint>

#include "ntfs/data_runs.h"
#include "platform/output_file.h"
#include "volume/content_gaps.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

// Writes the content of the item's $DATA stream to `file`. The stream is the $DATA attribute
// with the item's DataAttributeId in the records of its SectorList, together with the later
// extents of the same stream in those records, delivered in VCN order. Nothing is written when
// the stream's initialized size is 0 (for the preview: its data size). False when a record
// cannot be read and validated or a write failed (for the preview also when a cluster cannot be
// read); what was written before stays. `gaps` (when given) receives the parts delivered as
// zeros because they could not be read (WriteDataRuns).
bool CopyNtfsItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& file,
                  ContentGaps* gaps = nullptr);

// The runs of clusters the item's $DATA stream is read from, as CopyNtfsItem reads it; none for
// a resident stream or one whose records cannot be read.
RunList NtfsItemRuns(const VolumeState& volume, const RecoveredItem& item);

}  // namespace velmora
