// The scan job: builds the recovered-item tree of the prepared volume and reports to its page.
#pragma once

#include <cstdint>

#include "scan/recovery.h"
#include "worker/worker_page.h"

namespace velmora {

// Worker entry point: runs ScanJob, tells the page the outcome, then sends WM_WORKER_DONE.
// With `carve`, the scan goes on to search the volume's free space (or all of a source with no
// volume we know) for files by their content (carving/carver.h).
std::uint32_t ScanThreadProc(Recovery& recovery, WorkerPage& page, std::uint8_t deletedOnly,
                             bool carve = false);

// Creates the tree's RootItem, runs the FAT or NTFS engine on the recovery's volume, tidies the
// tree, and with `carve` searches the free space. Returns WorkerActive at the end: 1 completed,
// 0 stopped.
std::uint32_t ScanJob(Recovery& recovery, std::uint8_t deletedOnly, WorkerPage& page,
                      bool carve = false);

}  // namespace velmora
