// The lost-partition search of the opened disk on a worker thread: progress, Stop with its
// question, and how many volumes were found.
#pragma once

#include <QDialog>
#include <cstdint>

#include "scan/recovery.h"
#include "ui/gui_worker_page.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora::ui {

class CSearchingLogicalDrives : public QDialog, public GuiWorkerPage {
  Q_OBJECT

 public:
  CSearchingLogicalDrives(Recovery& recovery, std::uint32_t heads, QWidget* parent = nullptr);
  ~CSearchingLogicalDrives() override;

  std::uint32_t Heads;

 protected:
  void HandleMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) override;
  void HandleWorkerFinished() override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void reject() override;

 private:
  void OnStop();
  void Complete();

  QLabel* searching_ = nullptr;
  QLabel* percentage_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* stop_ = nullptr;
  int percent_ = 0;
  bool started_ = false;
  bool asking_ = false;
  bool stopping_ = false;       // Yes given: the worker is ending
  bool finishPending_ = false;  // the sweep ended while the question was open
  bool completed_ = false;
  Recovery& recovery_;
};

}  // namespace velmora::ui
