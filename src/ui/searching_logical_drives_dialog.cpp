/*
 * Searches the opened disk for lost partitions on a worker thread, begun when the dialog is first
 * shown. Progress and completion arrive in HandleMessage, and the worker's end in
 * HandleWorkerFinished. Either way of ending leads to Complete, which acts once: it reports the
 * count and accepts the dialog. While the Stop question is open an ending is only noted, and
 * OnStop completes it after the answer.
 */
#include "ui/searching_logical_drives_dialog.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "partitions/lost_partition_list.h"
#include "partitions/lost_partition_search.h"
#include "ui/page_chrome.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

namespace {
constexpr QSize kPageSize(400, 170);
}  // namespace

CSearchingLogicalDrives::CSearchingLogicalDrives(Recovery& recovery, std::uint32_t heads,
                                                 QWidget* parent)
    : QDialog(parent), GuiWorkerPage(this), Heads(heads), recovery_(recovery) {
  setWindowTitle(UiString(219));
  setWindowIcon(AppIcon());

  searching_ = new QLabel(UiString(216), this);
  // The caption of the bar below it: how much of the sweep is completed.
  auto* completedLabel = new QLabel(UiString(157), this);
  completedLabel->setObjectName(QStringLiteral("status"));
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  completedLabel->setFont(bold);
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  progressBar_->setAccessibleName(UiString(216));
  percentage_ = new QLabel(QStringLiteral("0%"), this);
  percentage_->setObjectName(QStringLiteral("percentage"));
  percentage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  stop_ = new QPushButton(UiString(152), this);
  stop_->setObjectName(QStringLiteral("stopButton"));
  stop_->setIcon(QIcon(ButtonImage(QStringLiteral("stop"))));
  stop_->setIconSize(QSize(24, 24));
  stop_->setMinimumSize(100, 35);
  // Enter must not press Stop by way of the dialog's default button.
  stop_->setAutoDefault(false);
  progressBar_->setFixedHeight(20);
  // Room for the longest text keeps the bar from changing width as the digits grow.
  percentage_->setMinimumWidth(
      percentage_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(6);
  bar->addWidget(progressBar_, 1);
  bar->addWidget(percentage_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(stop_);
  auto* dialog = new QVBoxLayout(this);
  dialog->setContentsMargins(12, 14, 12, 12);
  dialog->setSpacing(8);
  dialog->addWidget(searching_);
  dialog->addSpacing(4);
  dialog->addWidget(completedLabel);
  dialog->addLayout(bar);
  dialog->addStretch(1);
  dialog->addLayout(buttons);
  KeepPageSize(this, kPageSize);
  connect(stop_, &QPushButton::clicked, this, &CSearchingLogicalDrives::OnStop);
}

// The worker uses this object and recovery_, so it is ended here, before the members and base
// classes are destroyed.
CSearchingLogicalDrives::~CSearchingLogicalDrives() { EndWorker(); }

void CSearchingLogicalDrives::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, for instance after being hidden; the search must start
  // only the first time.
  if (started_) return;
  started_ = true;
  HandleMessage(WM_SEARCH_START, 0, 0);
}

void CSearchingLogicalDrives::HandleMessage(std::uint32_t message, std::uint64_t wParam,
                                            std::uint64_t lParam) {
  switch (message) {
    case WM_SEARCH_START:
      // Set before the worker starts, since the worker takes a 0 after the sweep to mean that it
      // was stopped.
      WorkerActive = 1;
      StartWorker(
          [this, heads = Heads] {
            SearchLostPartitions(recovery_.VolumeContext, recovery_.LostPartitionList, *this,
                                 heads);
            // A sweep that ran to its end fills the bar (1 of 1 is 100 %) and reports itself done.
            // A stopped one sends neither and completes through HandleWorkerFinished.
            if (TestWorkerActive() != 0) {
              SendMessage(WM_SEARCH_PROGRESS, 1, 1);
              SendMessage(WM_SEARCH_DONE, 0, 0);
            }
            WorkerActive = 0;
          },
          WM_SEARCH_DONE);
      break;
    case WM_SEARCH_PROGRESS: {
      int percent = 0;
      // A total of 0 shows 0 % instead of dividing by it. Otherwise the fraction is cut off, so 1
      // of 3 shows 33, and a position past the total is held at 100.
      if (lParam != 0) {
        const double ratio = static_cast<double>(wParam) / static_cast<double>(lParam) * 100.0;
        percent = static_cast<int>(std::min(ratio, 100.0));
      }
      // Many reports fall within the same whole percent; only a change touches the widgets.
      if (percent == percent_) break;
      percent_ = percent;
      progressBar_->setValue(percent);
      percentage_->setText(QString::asprintf("%u%%", static_cast<unsigned>(percent)));
      break;
    }
    case WM_SEARCH_DONE:
      // The question box runs its own event loop, so this message can arrive while it is open.
      // Completing now would put the result on top of the question.
      if (asking_) {
        finishPending_ = true;
        break;
      }
      Complete();
      break;
    default:
      break;
  }
}

void CSearchingLogicalDrives::HandleWorkerFinished() {
  // After Yes the list is read only now that the worker has ended.
  if (asking_) {
    finishPending_ = true;
    return;
  }
  Complete();
}

void CSearchingLogicalDrives::OnStop() {
  // Nothing is asked without a running worker, after an earlier Yes, or once the result has been
  // reported.
  if (!WorkerRunning() || stopping_ || completed_) return;
  HoldWorker();
  asking_ = true;
  const auto answer = UiMessage(this, UiFormat(202, "scanning"), MessageKind::Confirm,
                                QMessageBox::Yes | QMessageBox::No);
  asking_ = false;
  if (answer == QMessageBox::Yes) {
    stopping_ = true;
    stop_->setEnabled(false);
    WorkerActive = 0;
  }
  // Both answers must come through here to undo HoldWorker. After a Yes, WorkerActive is already 0
  // by now, so the worker meets the stop when it goes on.
  ReleaseWorker();
  // An ending noted during the question is made up for here, whether the answer was Yes or No.
  if (finishPending_) Complete();
}

void CSearchingLogicalDrives::Complete() {
  if (completed_) return;
  // Set before the message box, whose event loop can deliver the second notice of the end;
  // otherwise the count could be shown twice.
  completed_ = true;
  stop_->setEnabled(false);
  const auto count = static_cast<int>(recovery_.LostPartitionList.size());
  WorkerActive = 0;
  UiMessage(this, UiFormat(253, count), MessageKind::Information);
  // A stopped search ends here as well, so it too gives an accepted dialog, with the partitions
  // listed so far.
  accept();
}

void CSearchingLogicalDrives::reject() {
  // Escape and the close box ask as Stop does; the dialog closes once the search has ended.
  if (completed_) {
    QDialog::reject();
    return;
  }
  OnStop();
}

void CSearchingLogicalDrives::closeEvent(QCloseEvent* event) {
  // The window must not close by itself while the search runs; reject() decides what happens.
  event->ignore();
  reject();
}

}  // namespace velmora::ui
