// The scan job: builds the recovered-item tree of the prepared volume and reports to its page.
#pragma once

#include <cstdint>

#include "worker/worker_page.h"

namespace velmora {

// Worker entry point: runs ScanJob, tells the page the outcome, then sends WM_WORKER_DONE.
std::uint32_t ScanThreadProc(WorkerPage& page, std::uint8_t deletedOnly);

// Creates RootItem, runs the FAT or NTFS engine, tidies the tree. Returns WorkerActive at the
// end: 1 completed, 0 stopped.
std::uint32_t ScanJob(std::uint8_t deletedOnly, WorkerPage& page);

}  // namespace velmora
