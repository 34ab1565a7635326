// The Qt side of a worker's page: every call a worker makes runs on the UI thread while the
// worker waits, and the worker thread itself is started and ended here.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "worker/worker_page.h"

class QWidget;

namespace velmora::ui {

class GuiWorkerPage : public WorkerPage {
 public:
  // `window` is the page's widget: handlers run on its thread and message boxes belong to it.
  explicit GuiWorkerPage(QWidget* window);
  ~GuiWorkerPage() override;
  GuiWorkerPage(const GuiWorkerPage&) = delete;
  GuiWorkerPage& operator=(const GuiWorkerPage&) = delete;

  void SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) final;
  void DestinationChanged(const std::string& path, std::uint64_t forBurn) final;
  void SetStatusText(const std::string& text) final;
  void StopAnimation() final;
  void Redraw() final;
  void StopTimer() final;
  MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                            MessageButtons buttons) final;
  bool AskNewName(std::string& name) final;
  void OpenFolder(const std::string& path) final;

  // True from StartWorker until the worker's function has returned.
  bool WorkerRunning() const { return running_.load(); }

 protected:
  // Runs `job` on a new thread. One worker at a time.
  void StartWorker(std::function<void()> job);
  // Clears WorkerActive, releases a held worker, and lets the UI thread go on handling the
  // worker's calls until it has ended. A page whose worker may still run calls this in its
  // destructor, while its handlers still exist.
  void EndWorker();

  // Handlers, run on the UI thread while the worker waits.
  virtual void HandleMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) = 0;
  // WM_DESTINATION_CHANGED with its path (forBurn is its lParam).
  virtual void HandleDestinationChanged(const QString& path, std::uint64_t forBurn) {
    (void)path;
    HandleMessage(WM_DESTINATION_CHANGED, 0, forBurn);
  }
  virtual void HandleStatusText(const QString& text) { (void)text; }
  virtual void HandleStopAnimation() {}
  virtual void HandleRedraw();
  virtual void HandleStopTimer() {}
  virtual MessageAnswer HandleShowMessage(const QString& text, const QString& caption,
                                          MessageIcon icon, MessageButtons buttons);
  // Answers Cancel unless a page asks: the save then leaves the item out.
  virtual bool HandleAskNewName(std::string& name) {
    (void)name;
    return false;
  }
  virtual void HandleOpenFolder(const QString& path);
  // Posted to the UI thread once the worker's function has returned.
  virtual void HandleWorkerFinished() {}

 private:
  // Runs `call` on the UI thread and waits for it; directly when already there. A held worker
  // waits at the gate first, so pause and the stop question also hold its messages.
  void OnUiThread(const std::function<void()>& call);
  // Handles events until the worker has ended, then joins it; never blocks the UI thread while
  // the worker waits for it.
  void WaitForWorker();

  QWidget* window_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  bool handlersGone_ = false;  // UI thread only
};

}  // namespace velmora::ui
