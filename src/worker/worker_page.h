// What a worker (scan, save, partition search) sees of the page that started it, the window
// messages it sends, and the WorkerActive flag both sides share.
//
// A worker runs on its own thread from its start to its WM_WORKER_DONE. In that time it owns the
// tree (RootItem), VolumeContext and the saving settings; the UI thread touches none of them and
// learns what it shows from the worker's sends. The page's WorkerActive and hold gate are the
// only state both threads write.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "presentation/table_text.h"

namespace velmora {

// Messages between a worker and its page (WM_APP + n).
inline constexpr std::uint32_t WM_START_SCAN = 0x8001;
inline constexpr std::uint32_t WM_WORKER_DONE = 0x8002;
inline constexpr std::uint32_t WM_WORKER_PROGRESS = 0x8003;
inline constexpr std::uint32_t WM_START_SAVE = 0x8004;
inline constexpr std::uint32_t WM_START_BURN = 0x8005;
inline constexpr std::uint32_t WM_DESTINATION_CHANGED = 0x8006;
inline constexpr std::uint32_t WM_SEARCH_START = 0x8021;
inline constexpr std::uint32_t WM_SEARCH_DONE = 0x8022;
inline constexpr std::uint32_t WM_SEARCH_PROGRESS = 0x8023;
inline constexpr std::uint32_t WM_LOAD_DRIVES = 0x8041;

enum class MessageIcon { Error, Information, Question, Warning };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// The page a worker was given. Every call runs the page's handler to its end before it returns
// (the GUI marshals it to the UI thread), so a worker always waits for its page. The page also
// carries the worker's run flag and hold gate: each job has its own, so nothing is shared
// between jobs or with a page that runs none.
class WorkerPage {
 public:
  WorkerPage() = default;
  virtual ~WorkerPage() = default;
  WorkerPage(const WorkerPage&) = delete;
  WorkerPage& operator=(const WorkerPage&) = delete;

  // 1 while the page's worker may run; the page clears it to stop the worker.
  std::atomic<std::uint32_t> WorkerActive{0};

  // Pause and the stop question hold the worker where it tests WorkerActive. Called on the UI
  // thread; they never wait for the worker, so the page stays free to answer its sends.
  void HoldWorker();
  void ReleaseWorker();
  // Waits while the worker is held, then returns WorkerActive. Workers call this between units
  // of work and between the blocks of file content they write or pack, so a pause holds and a
  // stop ends within one block.
  std::uint32_t TestWorkerActive();

  virtual void SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) = 0;
  // WM_DESTINATION_CHANGED with the path it announces (the save root, or the archive now being
  // written): the page gets the path with the message, never through a global it would have
  // to read across threads. The default sends the bare message.
  virtual void DestinationChanged(const std::string& path, std::uint64_t forBurn) {
    (void)path;
    SendMessage(WM_DESTINATION_CHANGED, 0, forBurn);
  }
  // Texts reach the page as table strings with their arguments, so it shows them in its language.
  virtual void SetStatusText(const TableText& text) = 0;
  virtual void StopAnimation() = 0;
  virtual void Redraw() = 0;
  virtual void StopTimer() = 0;
  virtual MessageAnswer ShowMessage(const TableText& text, const TableText& caption,
                                    MessageIcon icon, MessageButtons buttons) = 0;
  // ShowMessage with `details` the user can unfold; a page with no room for them (the terminal
  // prints its own) shows the message alone.
  virtual MessageAnswer ShowMessageWithDetails(const TableText& text, const TableText& caption,
                                               MessageIcon icon, MessageButtons buttons,
                                               const TableText& details) {
    (void)details;
    return ShowMessage(text, caption, icon, buttons);
  }
  // The new-name question for a name that cannot be created; false on Cancel. `name` is UTF-8.
  virtual bool AskNewName(std::string& name) = 0;
  // Shows a folder to the user when a save is done (the file browser; the command line prints it).
  virtual void OpenFolder(const std::string& path) { (void)path; }

 private:
  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
  bool held_ = false;
  std::atomic<bool> heldFlag_{false};  // lets the common, unheld case skip the lock
};

// A page that ignores everything and answers every question with its default; for callers with
// no one to tell (fuzzing, benchmarks).
class SilentPage : public WorkerPage {
 public:
  void SendMessage(std::uint32_t, std::uint64_t, std::uint64_t) override {}
  void SetStatusText(const TableText&) override {}
  void StopAnimation() override {}
  void Redraw() override {}
  void StopTimer() override {}
  MessageAnswer ShowMessage(const TableText&, const TableText&, MessageIcon,
                            MessageButtons buttons) override {
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  }
  bool AskNewName(std::string&) override { return false; }
};

// Sends WM_WORKER_PROGRESS-style messages, skipping those whose whole percentage equals the
// last one sent: the page would ignore them, and a synchronous send per unit is costly.
class ProgressSender {
 public:
  ProgressSender(WorkerPage& page, std::uint32_t message) : page_(page), message_(message) {}
  void Send(std::uint64_t done, std::uint64_t total);
  void Reset() { last_ = -1; }

 private:
  WorkerPage& page_;
  std::uint32_t message_;
  int last_ = -1;
};

}  // namespace velmora
