// An NTFS item's content, resident, non-resident or LZNT1-compressed: written to an output sink,
// or appended to the preview buffer.
#pragma once

#include <cstdint>

#include "platform/output_file.h"
#include "volume/recovered_item.h"

namespace velmora {

// Writes the content of the item's $DATA stream to `file`. The stream is the $DATA attribute
// with the item's DataAttributeId in the records of its SectorList, together with the later
// extents of the same stream in those records, delivered in VCN order. Nothing is written when
// the stream's initialized size is 0. False when a record cannot be read and validated or a
// write failed; what was written before stays.
bool CopyNtfsItem(const RecoveredItem& item, OutputSink& file);

// Appends the item's content to PreviewBuffer (allocated by the caller, PreviewLength 0).
// False when a record or a cluster cannot be read; what was appended stays.
bool ReadNtfsItem(const RecoveredItem& item);

}  // namespace velmora
