// An NTFS item's content, resident, non-resident or LZNT1-compressed: written to an output sink,
// or appended to the preview buffer.
#pragma once

#include <cstdint>

#include "ntfs/data_runs.h"
#include "platform/output_file.h"
#include "volume/recovered_item.h"

namespace velmora {

// Writes the content of the item's $DATA stream (DataAttributeId, looked for in the records of
// SectorList) to `file`. False when a record cannot be read and validated or a write failed;
// what was written before stays.
bool CopyNtfsItem(const RecoveredItem& item, OutputSink& file);

// Appends the item's content to PreviewBuffer. False when a record or a cluster cannot be read.
bool ReadNtfsItem(const RecoveredItem& item);

}  // namespace velmora
