/*
 * Parks a worker on a condition variable while its page holds it, and sends progress only when the
 * whole percentage changes.
 */
#include "worker/worker_page.h"

#include "presentation/progress_percent.h"

namespace velmora {

void WorkerPage::HoldWorker() {
  std::lock_guard lock(holdMutex_);
  held_ = true;
  heldFlag_ = true;
}

void WorkerPage::ReleaseWorker() {
  {
    std::lock_guard lock(holdMutex_);
    held_ = false;
    heldFlag_ = false;
  }
  holdChanged_.notify_all();
}

std::uint32_t WorkerPage::TestWorkerActive() {
  if (!heldFlag_.load()) return WorkerActive.load();
  std::unique_lock lock(holdMutex_);
  holdChanged_.wait(lock, [this] { return !held_; });
  // Read after the wait, so a page that clears the flag during a hold stops the worker on release.
  return WorkerActive.load();
}

void ProgressSender::Send(std::uint64_t done, std::uint64_t total) {
  const int percent = static_cast<int>(ProgressPercent(done, total));
  if (percent == last_) return;
  last_ = percent;
  page_.SendMessage(message_, done, total);
}

}  // namespace velmora
