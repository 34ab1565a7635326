// The MFT scan: every record of $MFT, in on-disk order, into the recovered-item tree.
#pragma once

#include "ntfs/data_runs.h"
#include "volume/recovered_tree.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

namespace velmora {

// Walks the MftRunList of `mft` in chunks of up to 128 records, making items of `tree` for
// folders and wanted files; always leaves MftRunList empty.
void ScanMft(const VolumeState& volume, MftLayout& mft, RecoveredTree& tree, WorkerPage& page,
             bool deletedOnly);

}  // namespace velmora
