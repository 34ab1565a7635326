// The Qt side of a worker's page: every call a worker makes runs on the UI thread while the
// worker waits, and the worker's job (its thread) is started and ended here.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "worker/worker_page.h"

class QWidget;

namespace velmora::ui {

class WorkerJob;

class GuiWorkerPage : public WorkerPage {
 public:
  // `window` is the page's widget: message boxes belong to it.
  explicit GuiWorkerPage(QWidget* window);
  ~GuiWorkerPage() override;
  GuiWorkerPage(const GuiWorkerPage&) = delete;
  GuiWorkerPage& operator=(const GuiWorkerPage&) = delete;

  void SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) final;
  void DestinationChanged(const std::string& path, std::uint64_t forBurn) final;
  void SetStatusText(const TableText& text) final;
  void StopAnimation() final;
  void Redraw() final;
  void StopTimer() final;
  MessageAnswer ShowMessage(const TableText& text, const TableText& caption, MessageIcon icon,
                            MessageButtons buttons) final;
  MessageAnswer ShowMessageWithDetails(const TableText& text, const TableText& caption,
                                       MessageIcon icon, MessageButtons buttons,
                                       const TableText& details) final;
  bool AskNewName(std::string& name) final;
  void OpenFolder(const std::string& path) final;

  // True from StartWorker until the worker's function has returned.
  bool WorkerRunning() const;

 protected:
  // Runs `job` as a new worker. `endMessage` is the worker's last send (WM_WORKER_DONE): it
  // reaches HandleMessage only once the worker's function has returned and its thread is gone,
  // so that whatever the page does next no longer shares anything with it.
  void StartWorker(std::function<void()> job, std::uint32_t endMessage);
  // Clears WorkerActive, releases a held worker, answers nothing more and waits for the worker's
  // function to return. A page whose worker may still run calls this in its destructor, while its
  // handlers still exist.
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
  // `details` (none: empty) go into the box's details.
  virtual MessageAnswer HandleShowMessage(const QString& text, const QString& caption,
                                          MessageIcon icon, MessageButtons buttons,
                                          const QString& details);
  // Answers Cancel unless a page asks: the save then leaves the item out.
  virtual bool HandleAskNewName(std::string& name) {
    (void)name;
    return false;
  }
  virtual void HandleOpenFolder(const QString& path);
  // On the UI thread once the worker's function has returned (after its end message).
  virtual void HandleWorkerFinished() {}

 private:
  // Runs `call` on the UI thread and waits for it. A held worker waits at the gate first, so
  // pause and the stop question also hold its messages.
  void OnUiThread(const std::function<void()>& call);
  void WorkerFinished();

  QWidget* window_;
  std::unique_ptr<WorkerJob> job_;
  std::uint32_t endMessage_ = 0;
  bool endSent_ = false;  // written by the worker, read after its thread has ended
};

}  // namespace velmora::ui
