// The GUI's one way to run work off the UI thread: a job owns a thread that lives from Start
// until its work has returned. The worker reaches the UI thread only through Call, and the end
// is waited for with a join, never by polling.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::ui {

class WorkerJob : public QObject {
  Q_OBJECT

 public:
  // Made on the UI thread; `work` runs on the job's own thread.
  explicit WorkerJob(std::function<void()> work, QObject* parent = nullptr);
  // Closes the job and waits for its work to return.
  ~WorkerJob() override;
  WorkerJob(const WorkerJob&) = delete;
  WorkerJob& operator=(const WorkerJob&) = delete;

  void Start();
  // True from Start until the work has returned.
  bool Running() const { return running_.load(); }

  // From the worker: runs `call` on the UI thread and waits until it has run (directly when
  // already there). Once the job is closed nothing more runs and false comes back at once.
  bool Call(const std::function<void()>& call);

  // On the UI thread: calls waiting now or later return false unanswered, so the work can only
  // go on to its end; then waits for it to return. The worker must be free to end (not held).
  void Close();

 signals:
  // On the UI thread, once the work has returned and its thread is gone. Not after Close.
  void Finished();

 private:
  void Join();

  std::function<void()> work_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  std::condition_variable answered_;
  std::uint64_t asked_ = 0;    // calls the worker has made
  std::uint64_t answers_ = 0;  // calls the UI thread has run
  bool closed_ = false;        // written on the UI thread, under mutex_
};

// Runs `work` on a job while `page` keeps painting (disabled, with the wait cursor), so that a
// slow or damaged disk cannot freeze it; returns when the work has.
void RunWithoutFreezing(QWidget* page, const std::function<void()>& work);

}  // namespace velmora::ui
