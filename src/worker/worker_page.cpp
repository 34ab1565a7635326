#include "worker/worker_page.h"

#include <condition_variable>
#include <mutex>

#include "presentation/progress_percent.h"

namespace velmora {

std::atomic<std::uint32_t> WorkerActive{0};

namespace {
std::mutex holdMutex;
std::condition_variable holdChanged;
bool held = false;
std::atomic<bool> heldFlag{false};  // lets the common, unheld case skip the lock
WorkerPage* mainWindow = nullptr;
}  // namespace

void HoldWorker() {
  std::lock_guard lock(holdMutex);
  held = true;
  heldFlag = true;
}

void ReleaseWorker() {
  {
    std::lock_guard lock(holdMutex);
    held = false;
    heldFlag = false;
  }
  holdChanged.notify_all();
}

std::uint32_t TestWorkerActive() {
  if (!heldFlag.load()) return WorkerActive.load();
  std::unique_lock lock(holdMutex);
  holdChanged.wait(lock, [] { return !held; });
  return WorkerActive.load();
}

void ProgressSender::Send(std::uint64_t done, std::uint64_t total) {
  const int percent = static_cast<int>(ProgressPercent(done, total));
  if (percent == last_) return;
  last_ = percent;
  page_.SendMessage(message_, done, total);
}

void SetMainWindow(WorkerPage* page) { mainWindow = page; }
WorkerPage* MainWindow() { return mainWindow; }

}  // namespace velmora
