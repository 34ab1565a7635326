// The burn worker: writes the ticked items into a cache folder through the save engine, then
// has the burning kit (Burner) write the cache to the recorder chosen with Burner().SetRecorder.
//
// Settings read (from the job's SaveRun): DestinationDrive (the cache folder's drive: the folder
// the cache goes into), CompressOutput, ExcludeTypes and ExcludedTypeList. CompressOutput and
// BurnToDisc are 0 again when it ends.
#pragma once

#include <atomic>
#include <cstdint>

#include "output/save_run.h"
#include "scan/recovery.h"
#include "worker/worker_page.h"

namespace velmora {

// One burn: the save of its cache and what the kit's report sets. The caller creates it over
// the SaveRun the burn saves with and reads LastBurnResult after WM_WORKER_DONE.
struct BurnJob {
  explicit BurnJob(SaveRun& run) : Run(run) {}
  BurnJob(const BurnJob&) = delete;
  BurnJob& operator=(const BurnJob&) = delete;

  SaveRun& Run;
  // 0 while the kit writes; set to 1 by OnBurnCompleted.
  std::atomic<std::uint32_t> BurnFinished{0};
  // The result of the burn: 1 when the write completed and was not stopped, else 0.
  std::uint32_t LastBurnResult = 0;
  // Set by OnBurnCompleted when the kit reported a failed or aborted write.
  std::atomic<std::uint8_t> WriteFailed{0};
};

// Worker entry point of a burn, started by the processing page in burn mode. Returns 1.
std::uint32_t BurnThreadProc(Recovery& recovery, WorkerPage& page, BurnJob& job);

// Writes the cache to the medium: media checks, image, write with progress, clean-up of the
// cache. WorkerActive when the burn ended normally, 0 when it ended at a media check.
std::uint32_t BurnCache(WorkerPage& page, BurnJob& job);

// The kit's completion report, called on its writing thread; `userValue` is the BurnJob.
void OnBurnCompleted(std::uint32_t recorderId, std::uint8_t failed, std::uintptr_t userValue);

}  // namespace velmora
