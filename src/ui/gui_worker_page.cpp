/*
 * Carries a worker's calls over to the UI thread and runs them there as the page's Handle…
 * methods. Most calls wrap their handler in a lambda and pass it to OnUiThread, which runs it
 * directly on the UI thread or hands it to the job from any other. The end message takes another
 * path: SendMessage just notes it in endSent_, and WorkerFinished delivers it once the job reports
 * its end. StartWorker and EndWorker bracket the life of job_, which the other methods test for
 * null.
 */
#include "ui/gui_worker_page.h"

#include <QDesktopServices>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include "ui/ui_resources.h"
#include "ui/worker_job.h"

namespace velmora::ui {

GuiWorkerPage::GuiWorkerPage(QWidget* window) : window_(window) {}

GuiWorkerPage::~GuiWorkerPage() { EndWorker(); }

bool GuiWorkerPage::WorkerRunning() const { return job_ != nullptr && job_->Running(); }

// The order matters: WorkerActive is cleared before a held worker is released, so the worker finds
// it cleared when it moves on. Close comes last, because a worker still held at the gate could not
// return. job_ stays set afterwards.
void GuiWorkerPage::EndWorker() {
  if (!job_) return;
  if (job_->Running()) {
    WorkerActive = 0;
    ReleaseWorker();
  }
  job_->Close();
}

void GuiWorkerPage::StartWorker(std::function<void()> job, std::uint32_t endMessage) {
  EndWorker();  // one worker at a time; the previous one has already returned
  endMessage_ = endMessage;
  // Reset before Start, while no worker thread exists that could write it.
  endSent_ = false;
  job_ = std::make_unique<WorkerJob>(std::move(job));
  QObject::connect(job_.get(), &WorkerJob::Finished, job_.get(), [this] { WorkerFinished(); });
  job_->Start();
}

void GuiWorkerPage::WorkerFinished() {
  // Both arguments arrive as 0, whatever the worker sent with its end message. A worker that
  // returned without sending it gets HandleWorkerFinished alone.
  if (endSent_) HandleMessage(endMessage_, 0, 0);
  HandleWorkerFinished();
}

void GuiWorkerPage::OnUiThread(const std::function<void()>& call) {
  // A call already on the UI thread skips the gate and the job; waiting there for itself would
  // block for good.
  if (QThread::currentThread() == window_->thread()) {
    call();
    return;
  }
  TestWorkerActive();
  if (job_) job_->Call(call);
}

void GuiWorkerPage::SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) {
  if (message == endMessage_ && QThread::currentThread() != window_->thread()) {
    endSent_ = true;  // delivered when the worker has returned
    return;
  }
  OnUiThread([&] { HandleMessage(message, wParam, lParam); });
}

void GuiWorkerPage::DestinationChanged(const std::string& path, std::uint64_t forBurn) {
  OnUiThread([&] { HandleDestinationChanged(QString::fromStdString(path), forBurn); });
}

void GuiWorkerPage::SetStatusText(const TableText& text) {
  // UiText is called inside the lambda, so the text is looked up on the UI thread too. Capturing
  // by reference works because the caller waits until the lambda has run.
  OnUiThread([&] { HandleStatusText(UiText(text)); });
}

void GuiWorkerPage::StopAnimation() {
  OnUiThread([&] { HandleStopAnimation(); });
}

void GuiWorkerPage::Redraw() {
  OnUiThread([&] { HandleRedraw(); });
}

void GuiWorkerPage::StopTimer() {
  OnUiThread([&] { HandleStopTimer(); });
}

MessageAnswer GuiWorkerPage::ShowMessage(const TableText& text, const TableText& caption,
                                         MessageIcon icon, MessageButtons buttons) {
  return ShowMessageWithDetails(text, caption, icon, buttons, TableText());
}

MessageAnswer GuiWorkerPage::ShowMessageWithDetails(const TableText& text, const TableText& caption,
                                                    MessageIcon icon, MessageButtons buttons,
                                                    const TableText& details) {
  MessageAnswer answer = MessageAnswer::Ok;  // when the page went away unanswered
  OnUiThread([&] {
    answer = HandleShowMessage(UiText(text), UiText(caption), icon, buttons, UiText(details));
  });
  return answer;
}

bool GuiWorkerPage::AskNewName(std::string& name) {
  // Stays false when the call is never run, which reads the same as a cancelled question.
  bool accepted = false;
  OnUiThread([&] { accepted = HandleAskNewName(name); });
  return accepted;
}

void GuiWorkerPage::OpenFolder(const std::string& path) {
  OnUiThread([&] { HandleOpenFolder(QString::fromStdString(path)); });
}

void GuiWorkerPage::HandleRedraw() { window_->update(); }

MessageAnswer GuiWorkerPage::HandleShowMessage(const QString& text, const QString& caption,
                                               MessageIcon icon, MessageButtons buttons,
                                               const QString& details) {
  return UiMessage(window_, text, caption, icon, buttons, details);
}

void GuiWorkerPage::HandleOpenFolder(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace velmora::ui
