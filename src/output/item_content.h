// The one place that reaches the content readers: an item's content written to a sink (saving,
// the image preview's copy) or read into the preview buffer (the hex preview).
#pragma once

#include "platform/output_file.h"
#include "volume/recovered_item.h"

namespace velmora {

// Writes the content of `item` to `sink` with the reader of the volume's file system (FAT16 and
// FAT32, otherwise NTFS). False when the item could not be written.
bool CopyItemContent(const RecoveredItem& item, OutputSink& sink);

// Allocates PreviewBuffer for the item, (Size / cluster bytes + 1) whole clusters, zeroed, and
// fills it through a PreviewSink. False when the item is above 30 MiB or the buffer cannot be
// had; the readers' own failures do not change the result (what was read is shown).
bool ReadItemForPreview(const RecoveredItem& item);

}  // namespace velmora
