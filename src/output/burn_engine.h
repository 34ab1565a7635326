// The burn worker: writes the ticked items into a cache folder through the save engine, then
// has the burning kit (Burner) write the cache to the recorder chosen with Burner().SetRecorder.
//
// Settings read: DestinationDrive (the cache folder's drive: the folder the cache goes into),
// CompressOutput, ExcludeTypes and ExcludedTypeList; BurnToDisc must be 1 when the worker starts.
// CompressOutput and BurnToDisc are 0 again when it ends.
#pragma once

#include <atomic>
#include <cstdint>

#include "scan/recovery.h"
#include "worker/worker_page.h"

namespace velmora {

// 0 while the kit writes; set to 1 by OnBurnCompleted.
extern std::atomic<std::uint32_t> BurnFinished;

// The result of the last burn: 1 when the write completed and was not stopped, else 0.
extern std::uint32_t LastBurnResult;

// Worker entry point of a burn, started by the processing page in burn mode. Returns 1.
std::uint32_t BurnThreadProc(Recovery& recovery, WorkerPage& page);

// Writes the cache to the medium: media checks, image, write with progress, clean-up of the
// cache. WorkerActive when the burn ended normally, 0 when it ended at a media check.
std::uint32_t BurnCache(WorkerPage& page);

// The kit's completion report, called on its writing thread.
void OnBurnCompleted(std::uint32_t recorderId, std::uint8_t failed, std::uintptr_t userValue);

}  // namespace velmora
