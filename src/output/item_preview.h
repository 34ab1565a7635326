// Reading an item into a preview's buffer for the hex preview, whatever its file system.
#pragma once

#include "output/preview_buffer.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

// Allocates the PreviewBuffer of `preview` for the item, (Size / cluster bytes + 1) whole
// clusters, zeroed, and fills it through a PreviewSink. False when the item is above 30 MiB or
// the buffer cannot be had; the readers' own failures do not change the result (what was read is
// shown).
bool ReadItemForPreview(const VolumeState& volume, const RecoveredItem& item, PreviewData& preview);

}  // namespace velmora
