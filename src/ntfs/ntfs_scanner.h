// The MFT scan: every record of $MFT, in on-disk order, into the recovered-item tree.
#pragma once

#include "worker/worker_page.h"

namespace velmora {

// Walks MftRunList in chunks of up to 128 records, making items for folders and wanted files;
// always leaves MftRunList empty.
void ScanMft(WorkerPage& page, bool deletedOnly);

}  // namespace velmora
