#include "ui/gui_worker_page.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <future>

#include "ui/ui_resources.h"

namespace velmora::ui {

GuiWorkerPage::GuiWorkerPage(QWidget* window) : window_(window) {}

GuiWorkerPage::~GuiWorkerPage() {
  // The page's handlers are gone by now: its worker's last calls are answered with defaults.
  handlersGone_ = true;
  EndWorker();
}

void GuiWorkerPage::EndWorker() {
  if (!thread_.joinable()) return;
  WorkerActive = 0;
  ReleaseWorker();
  WaitForWorker();
}

void GuiWorkerPage::StartWorker(std::function<void()> job) {
  if (thread_.joinable()) thread_.join();  // the previous worker has already returned
  running_ = true;
  thread_ = std::thread([this, job = std::move(job)] {
    job();
    QMetaObject::invokeMethod(
        window_,
        [this] {
          if (thread_.joinable()) thread_.join();
          if (!handlersGone_) HandleWorkerFinished();
        },
        Qt::QueuedConnection);
    running_ = false;
  });
}

void GuiWorkerPage::WaitForWorker() {
  while (running_.load()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (running_.load()) QThread::msleep(1);
  }
  if (thread_.joinable()) thread_.join();
}

void GuiWorkerPage::OnUiThread(const std::function<void()>& call) {
  if (QThread::currentThread() == window_->thread()) {
    call();
    return;
  }
  TestWorkerActive();
  // A blocking queued call, with the wait on our side of it: a page that went away drops the
  // call, which ends the wait as well.
  std::promise<void> handled;
  std::future<void> finished = handled.get_future();
  QMetaObject::invokeMethod(
      window_,
      [this, &call, handled = std::move(handled)]() mutable {
        if (!handlersGone_) call();
        handled.set_value();
      },
      Qt::QueuedConnection);
  finished.wait();
}

void GuiWorkerPage::SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) {
  OnUiThread([&] { HandleMessage(message, wParam, lParam); });
}

void GuiWorkerPage::DestinationChanged(const std::string& path, std::uint64_t forBurn) {
  OnUiThread([&] { HandleDestinationChanged(QString::fromStdString(path), forBurn); });
}

void GuiWorkerPage::SetStatusText(const std::string& text) {
  OnUiThread([&] { HandleStatusText(QString::fromStdString(text)); });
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

MessageAnswer GuiWorkerPage::ShowMessage(const std::string& text, const std::string& caption,
                                         MessageIcon icon, MessageButtons buttons) {
  MessageAnswer answer = MessageAnswer::Ok;
  OnUiThread([&] {
    answer = HandleShowMessage(QString::fromStdString(text), QString::fromStdString(caption), icon,
                               buttons);
  });
  return answer;
}

bool GuiWorkerPage::AskNewName(std::string& name) {
  bool accepted = false;
  OnUiThread([&] { accepted = HandleAskNewName(name); });
  return accepted;
}

void GuiWorkerPage::OpenFolder(const std::string& path) {
  OnUiThread([&] { HandleOpenFolder(QString::fromStdString(path)); });
}

void GuiWorkerPage::HandleRedraw() { window_->update(); }

MessageAnswer GuiWorkerPage::HandleShowMessage(const QString& text, const QString& caption,
                                               MessageIcon icon, MessageButtons buttons) {
  return UiMessage(window_, text, caption, icon, buttons);
}

void GuiWorkerPage::HandleOpenFolder(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace velmora::ui
