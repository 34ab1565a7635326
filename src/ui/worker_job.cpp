#include "ui/worker_job.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

namespace velmora::ui {

WorkerJob::WorkerJob(std::function<void()> work, QObject* parent)
    : QObject(parent), work_(std::move(work)) {}

WorkerJob::~WorkerJob() { Close(); }

void WorkerJob::Start() {
  Join();  // a job runs once; a second Start waits for the first run
  running_ = true;
  thread_ = std::thread([this] {
    work_();
    running_ = false;
    // Queued, so that the UI thread hears of the end only after the work has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
          Join();
          bool closed = false;
          {
            std::lock_guard lock(mutex_);
            closed = closed_;
          }
          if (!closed) emit Finished();
        },
        Qt::QueuedConnection);
  });
}

bool WorkerJob::Call(const std::function<void()>& call) {
  if (QThread::currentThread() == thread()) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
    }
    call();
    return true;
  }
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  const std::uint64_t ticket = ++asked_;
  lock.unlock();
  // The call runs from the UI thread's event loop while this thread waits for its answer. A job
  // closed before the call's turn drops it: `call` lives on this thread's stack, which may be
  // gone by then.
  QMetaObject::invokeMethod(
      this,
      [this, &call, ticket] {
        {
          std::lock_guard guard(mutex_);
          if (closed_) return;
        }
        call();
        {
          std::lock_guard guard(mutex_);
          answers_ = ticket;
        }
        answered_.notify_all();
      },
      Qt::QueuedConnection);
  lock.lock();
  answered_.wait(lock, [&] { return answers_ >= ticket || closed_; });
  return answers_ >= ticket;
}

void WorkerJob::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  answered_.notify_all();
  Join();
}

void WorkerJob::Join() {
  if (thread_.joinable()) thread_.join();
}

void RunWithoutFreezing(QWidget* page, const std::function<void()>& work) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  page->setEnabled(false);
  WorkerJob job(work);
  QEventLoop loop;
  QObject::connect(&job, &WorkerJob::Finished, &loop, &QEventLoop::quit);
  job.Start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  page->setEnabled(true);
  QApplication::restoreOverrideCursor();
}

}  // namespace velmora::ui
