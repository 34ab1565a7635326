#include "output/burn_engine.h"

#include <chrono>
#include <string>
#include <thread>

#include "output/burning_kit.h"
#include "output/delete_folder_tree.h"
#include "output/excluded_types.h"
#include "output/incomplete_files.h"
#include "output/save_engine.h"
#include "presentation/string_table.h"
#include "volume/recovered_item.h"

namespace velmora {

namespace {

using namespace std::chrono_literals;

constexpr int kWriteFailed = 262;
constexpr int kRecorderNotReady = 263;
constexpr int kBurnCompleted = 264;
constexpr int kBurnCompletedIncomplete = 321;
// A write to an image file or a fast drive can be over within a second: it is followed closely,
// and the page is only sent the percentages that change.
constexpr auto kProgressInterval = 100ms;
constexpr auto kSlice = 20ms;

void ShowError(WorkerPage& page, const TableText& text) {
  page.ShowMessage(text, TableText(148), MessageIcon::Error, MessageButtons::Ok);
}

// Message `id` with the kit's own reason below it, when it gave one (a recorder that could not
// be opened, a write error).
void ShowErrorWithReason(WorkerPage& page, int id) {
  const std::string reason = Burner().LastError();
  ShowError(page, reason.empty() ? TableText(id) : TableText(id) + "\n" + reason);
}

// Waits up to `span`, returning early once the write has ended or the user stopped.
void Wait(WorkerPage& page, BurnJob& job, std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until && job.BurnFinished.load() == 0 &&
         page.WorkerActive.load() == 1) {
    std::this_thread::sleep_for(kSlice);
  }
}

// Removes what this burn put on the cache drive and nothing else: the save root it made, or the
// archive folder it made new for its archives (and files too large for one).
void DeleteCache(const SaveRun& run) {
  const std::string& cacheFolder =
      run.Settings.CompressOutput ? run.Archives.ArchiveFolder : run.DestinationPath;
  if (!cacheFolder.empty()) DeleteFolderTree(cacheFolder);
}

// A burn that never wrote (refused, stopped or failed while its cache was made) leaves nothing
// behind either: the save root with any working copies, and the archive folder.
void DeleteWholeCache(const SaveRun& run) {
  if (!run.DestinationPath.empty()) DeleteFolderTree(run.DestinationPath);
  if (!run.Archives.ArchiveFolder.empty()) DeleteFolderTree(run.Archives.ArchiveFolder);
}

// Writes the built image; true when the kit reported a completed write. Stop aborts the write
// and still waits for the kit's report.
bool WriteImage(WorkerPage& page, BurnJob& job, std::uint32_t need) {
  BurningKit& kit = Burner();
  job.WriteFailed.store(0);
  if (!kit.StartWrite(OnBurnCompleted, reinterpret_cast<std::uintptr_t>(&job))) return false;
  ProgressSender progress(page, WM_WORKER_PROGRESS);
  Wait(page, job, kProgressInterval);
  while (job.BurnFinished.load() == 0 && page.TestWorkerActive() == 1) {
    progress.Send(kit.GetWrittenSectors(), need);
    Wait(page, job, kProgressInterval);
  }
  if (job.BurnFinished.load() == 0) {
    kit.AbortWrite();
    while (job.BurnFinished.load() == 0) std::this_thread::sleep_for(kSlice);
  }
  const bool written = job.WriteFailed.load() == 0;
  // The whole image is on the medium while it is finalized.
  if (written && page.WorkerActive.load() == 1) progress.Send(need, need);
  return written;
}

}  // namespace

void OnBurnCompleted(std::uint32_t, std::uint8_t failed, std::uintptr_t userValue) {
  auto* job = reinterpret_cast<BurnJob*>(userValue);
  if (failed == 1) {
    Burner().AbortWrite();
    job->WriteFailed.store(1);
  }
  job->BurnFinished.store(1);
}

std::uint32_t BurnCache(WorkerPage& page, BurnJob& job) {
  SaveRun& run = job.Run;
  if (page.WorkerActive.load() == 0) return 0;
  BurningKit& kit = Burner();
  // A burn that does not start leaves no cache behind: nothing could use it later.
  if (kit.GetMediaType() == 0) {
    ShowErrorWithReason(page, 190);
    DeleteWholeCache(run);
    return 0;
  }
  if (kit.IsWritableMedia() == 0) {
    ShowError(page, TableText(191));
    DeleteWholeCache(run);
    return 0;
  }
  if (kit.TestUnitReady() == 0) {
    // Nothing is written; the user hears why instead of a success.
    ShowError(page, TableText(kRecorderNotReady));
    page.WorkerActive = 0;
  } else {
    const bool compressed = run.Settings.CompressOutput != 0;
    bool built = kit.NewImage() && kit.ImportLastSession(0, "\\") && kit.SetVolumeLabel("Velmora");
    if (built) {
      built = compressed ? kit.AddFolder("\\", run.Archives.ArchiveFolder, "*.*", true, false)
                         : kit.AddFolder("\\", run.DestinationPath, "*.*", true, true);
    }
    built = built && kit.BuildImage();
    const std::uint32_t need = built ? kit.GetImageSectors() : 0;
    const std::uint32_t free = built ? kit.GetFreeSectors() : 0;
    if (built && free < need) {
      ShowError(page, TableText(189));
      DeleteWholeCache(run);
      return 0;
    }
    // An image that could not be made is a failed write: nothing reached the medium.
    const bool written = built && WriteImage(page, job, need);
    page.SetStatusText(TableText(226));
    page.Redraw();
    if (!written && page.WorkerActive.load() == 1) {
      ShowErrorWithReason(page, kWriteFailed);
      page.WorkerActive = 0;
    }
  }
  job.BurnFinished = 0;
  run.Settings.BurnToDisc = 0;
  DeleteCache(run);
  return page.WorkerActive.load();
}

std::uint32_t BurnThreadProc(Recovery& recovery, WorkerPage& page, BurnJob& job) {
  SaveRun& run = job.Run;
  SaveSettings& settings = run.Settings;
  BurningKit& kit = Burner();
  job.LastBurnResult = 0;
  kit.LockTray();
  if (settings.ExcludeTypes) {
    if (RecoveredItem* root = recovery.Tree.RootItem) {
      ApplyExcludedTypes(root->FirstChild, settings.ExcludedTypeList);
    }
    FreeExcludedTypes(settings);
  }
  settings.BurnToDisc = 1;
  run.Archives.ArchiveFolder.clear();
  run.DestinationPath.clear();
  const std::uint32_t r = SaveSelection(recovery, page, run, 1);
  if (r == 1) {
    page.SetStatusText(TableText(settings.CompressOutput ? 229 : 225));
    page.Redraw();
    page.SendMessage(WM_WORKER_PROGRESS, 0, 1);
    const std::uint32_t b = BurnCache(page, job);
    if (b == 0) {
      page.WorkerActive = 0;
      page.StopAnimation();
      page.SendMessage(WM_WORKER_PROGRESS, 0, 1);
    } else {
      if (page.WorkerActive.load() == 1) {
        job.LastBurnResult = 1;
        if (run.IncompleteFiles.empty()) {
          page.ShowMessage(TableText(kBurnCompleted), TableText(162), MessageIcon::Information,
                           MessageButtons::Ok);
        } else {
          // Zeros on the disc must not pass for a complete recovery.
          page.ShowMessageWithDetails(
              TableText(kBurnCompletedIncomplete, {std::to_string(run.IncompleteFiles.size())}),
              TableText(162), MessageIcon::Information, MessageButtons::Ok,
              IncompleteFilesText(
                  run.IncompleteFiles, "",
                  settings.CompressOutput ? " in the disc's archives" : " on the disc"));
        }
      }
      page.SendMessage(WM_WORKER_PROGRESS, 1, 1);
    }
    page.StopAnimation();
    std::this_thread::sleep_for(100ms);
    kit.EjectDisc();
    page.StopTimer();
  } else {
    DeleteWholeCache(run);
  }
  settings.CompressOutput = 0;
  // Also after a burn stopped while its cache was written, so that the next save is a save.
  settings.BurnToDisc = 0;
  run.Archives.ArchiveFolder.clear();
  kit.UnlockTray();
  page.SendMessage(WM_WORKER_DONE, 0, 0);
  return 1;
}

}  // namespace velmora
