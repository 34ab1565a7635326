// The processing page: runs a scan, save or burn on a worker thread and shows how far it has come.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <ctime>
#include <memory>

#include "output/burn_engine.h"
#include "output/save_run.h"
#include "presentation/time_remaining.h"
#include "scan/recovery.h"
#include "ui/gui_worker_page.h"
#include "ui/wizard_steps.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora::ui {

class CHoverButton;
class ProcessingAnimation;

// "hh:mm:ss" of an elapsed time in seconds; hours wrap after a day.
QString ElapsedText(std::int64_t seconds);

class CVelmoraQelProcessingDialog : public QDialog, public GuiWorkerPage {
  Q_OBJECT

 public:
  // `source` is what a scan shows of its source (and whether it lists deleted entries only).
  CVelmoraQelProcessingDialog(Recovery& recovery, int mode, const ScanSource& source = {},
                              QWidget* parent = nullptr);
  // A save or burn (by `mode`) with `run` and its settings; the page owns the run.
  CVelmoraQelProcessingDialog(Recovery& recovery, int mode, SaveRun run, QWidget* parent = nullptr);
  ~CVelmoraQelProcessingDialog() override;

  // The save or burn's run, to read once the worker has ended.
  const SaveRun& Run() const { return run_; }
  // The burn's result (BurnJob::LastBurnResult); 0 before a burn ended.
  std::uint32_t LastBurnResult() const { return burn_ ? burn_->LastBurnResult : 0; }

  std::uint8_t DeletedOnly = 1;
  std::uint8_t Mode = MODE_NONE;

  // How often the bar and the percentage were redrawn: once per whole percentage, at most every
  // 10 ms.
  int ProgressRedraws() const { return progressRedraws_; }

 protected:
  void HandleMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) override;
  void HandleDestinationChanged(const QString& path, std::uint64_t forBurn) override;
  void HandleStatusText(const QString& text) override;
  void HandleStopAnimation() override;
  void HandleStopTimer() override;
  bool HandleAskNewName(std::string& name) override;

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void HandleWorkerFinished() override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void reject() override;

 private:
  void BuildControls();
  void InitialiseTexts();
  void StartAnimation();
  void OnPauseResume();
  void OnStop();
  void OnHelp();
  void OnTimer();
  void ShowProgress(std::uint64_t done, std::uint64_t total);
  void ShowPercent();
  void ShowRemaining();
  void EndPage();
  bool CanClose() const;

  QPushButton* pauseButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  CHoverButton* helpButton_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QLabel* percentage_ = nullptr;
  QLabel* elapsedLabel_ = nullptr;
  QLabel* elapsedTime_ = nullptr;
  QLabel* remainingLabel_ = nullptr;
  QLabel* remainingTime_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* explanation_ = nullptr;
  QLabel* detailLine_ = nullptr;
  QLabel* totalsLine_ = nullptr;
  ProcessingAnimation* animation_ = nullptr;

  SaveRun run_;
  std::unique_ptr<BurnJob> burn_;  // made when the burn starts, over run_
  QTimer timer_;
  QTimer redrawTimer_;
  QElapsedTimer lastRedraw_;
  QElapsedTimer jobClock_;  // since the current job's progress started
  RemainingTime remaining_;
  std::uint64_t lastDone_ = 0;  // the progress last reported
  std::uint64_t lastTotal_ = 0;
  std::int64_t StartTime = 0;
  std::uint32_t Percent = 0;
  QString StopPrompt;
  ScanSource source_;
  bool started_ = false;
  bool asking_ = false;         // the stop question is open
  bool stoppedByUser_ = false;  // Yes to the stop question: a save or burn then says so at its end
  bool donePending_ = false;    // the worker ended while the question was open
  bool ended_ = false;
  int progressRedraws_ = 0;
  Recovery& recovery_;
};

}  // namespace velmora::ui
