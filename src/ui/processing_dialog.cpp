#include "ui/processing_dialog.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "output/save_engine.h"
#include "presentation/size_text.h"
#include "scan/scan_job.h"
#include "ui/hover_button.h"
#include "ui/input_name_dialog.h"
#include "ui/page_chrome.h"
#include "ui/processing_animation.h"
#include "ui/ui_resources.h"
#include "volume/tree_totals.h"
#include "volume/volume_context.h"

namespace velmora::ui {

namespace {
constexpr QSize kPageSize(650, 500);
constexpr int kMargin = 12;
constexpr int kBannerHeight = 64;
const QColor kExplanationGrey(125, 125, 125);
constexpr qint64 kMinRedrawMs = 10;  // at most 100 redraws of the progress a second
}  // namespace

QString ElapsedText(std::int64_t e) {
  // Whole days are dropped from the result: 90061 seconds are one day, one hour, one minute and
  // one second, and give 01:01:01.
  if (e < 0) e = 0;  // the clock was set back
  const auto hours = static_cast<unsigned>(e / 3600 - (e / 86400) * 24);
  const auto minutes = static_cast<unsigned>(e / 60 - (e / 3600) * 60);
  const auto seconds = static_cast<unsigned>(e - (e / 60) * 60);
  return QString::asprintf("%02u:%02u:%02u", hours, minutes, seconds);
}

CVelmoraQelProcessingDialog::CVelmoraQelProcessingDialog(Recovery& recovery, int mode,
                                                         const ScanSource& source, QWidget* parent)
    : QDialog(parent), GuiWorkerPage(this), source_(source), recovery_(recovery) {
  DeletedOnly = source.DeletedOnly ? 1 : 0;
  if (mode == MODE_SCAN || mode == MODE_SAVE || mode == MODE_BURN)
    Mode = static_cast<std::uint8_t>(mode);
  BuildControls();
  InitialiseTexts();
}

CVelmoraQelProcessingDialog::CVelmoraQelProcessingDialog(Recovery& recovery, int mode, SaveRun run,
                                                         QWidget* parent)
    : QDialog(parent), GuiWorkerPage(this), run_(std::move(run)), recovery_(recovery) {
  if (mode == MODE_SCAN || mode == MODE_SAVE || mode == MODE_BURN)
    Mode = static_cast<std::uint8_t>(mode);
  BuildControls();
  InitialiseTexts();
}

// The worker functions hold a reference to this page, so the worker is ended here, while the
// members still exist.
CVelmoraQelProcessingDialog::~CVelmoraQelProcessingDialog() { EndWorker(); }

void CVelmoraQelProcessingDialog::BuildControls() {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  QFont bold = font();
  bold.setWeight(QFont::Bold);

  auto* banner = new QLabel(this);
  banner->setPixmap(ButtonImage(QStringLiteral("banner")));
  banner->setScaledContents(true);
  banner->setFixedHeight(kBannerHeight);
  banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  banner->setAccessibleName(UiString(150));

  animation_ = new ProcessingAnimation(this);
  animation_->setFixedSize(48, 48);
  animation_->setAccessibleName(UiString(1342));

  // Both wrap at their spaces: a long destination path or a larger font makes the page taller
  // rather than wider than the screen.
  detailLine_ = new QLabel(this);
  detailLine_->setObjectName(QStringLiteral("detailLine"));
  detailLine_->setWordWrap(true);

  totalsLine_ = new QLabel(this);
  totalsLine_->setObjectName(QStringLiteral("totalsLine"));
  totalsLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  totalsLine_->setWordWrap(true);

  statusLabel_ = new QLabel(this);
  statusLabel_->setFont(bold);
  statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  statusLine_ = new QLabel(this);
  statusLine_->setObjectName(QStringLiteral("statusLine"));
  statusLine_->setFont(bold);
  // Wraps: the burn's longest status does not fit one line at a large font.
  statusLine_->setWordWrap(true);
  statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  {
    // Wraps to the width it is given; its height follows.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    statusLine_->setSizePolicy(policy);
  }

  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedHeight(20);
  progressBar_->setAccessibleName(UiString(1341));
  percentage_ = new QLabel(this);
  percentage_->setObjectName(QStringLiteral("percentage"));
  percentage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Room for "100%" from the start, so the bar does not jump as the number grows.
  percentage_->setMinimumWidth(
      percentage_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);

  // The two times share one row laid out by their texts, so a larger font or a longer word
  // pushes the values along instead of cutting the captions.
  elapsedLabel_ = new QLabel(this);
  elapsedLabel_->setFont(bold);
  elapsedTime_ = new QLabel(this);
  elapsedTime_->setObjectName(QStringLiteral("elapsedTime"));
  remainingLabel_ = new QLabel(this);
  remainingLabel_->setFont(bold);
  remainingTime_ = new QLabel(this);
  remainingTime_->setObjectName(QStringLiteral("remainingTime"));
  auto* times = new QHBoxLayout;
  times->setSpacing(10);
  times->addWidget(elapsedLabel_);
  times->addWidget(elapsedTime_);
  times->addSpacing(40);
  times->addWidget(remainingLabel_);
  times->addWidget(remainingTime_);
  times->addStretch(1);

  explanation_ = new QLabel(this);
  explanation_->setObjectName(QStringLiteral("explanation"));
  explanation_->setFont(bold);
  explanation_->setWordWrap(true);
  explanation_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  {
    // Wraps to the width it is given; its height follows.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    explanation_->setSizePolicy(policy);
  }
  QPalette grey = explanation_->palette();
  grey.setColor(QPalette::WindowText, kExplanationGrey);
  explanation_->setPalette(grey);

  stopButton_ = new QPushButton(this);
  stopButton_->setObjectName(QStringLiteral("stopButton"));
  pauseButton_ = new QPushButton(this);
  pauseButton_->setObjectName(QStringLiteral("pauseButton"));
  pauseButton_->setIcon(QIcon(ButtonImage(QStringLiteral("pause"))));
  stopButton_->setIcon(QIcon(ButtonImage(QStringLiteral("stop"))));
  for (QPushButton* button : {pauseButton_, stopButton_}) {
    button->setIconSize(QSize(24, 24));
    button->setAutoDefault(false);
    button->setMinimumSize(100, 35);
  }
  auto* help = new CHoverButton(this);
  help->setObjectName(QStringLiteral("helpButton"));
  help->LoadBitmap(QStringLiteral("help_strip"));
  helpButton_ = help;

  // What is being worked on, beside the animation.
  auto* work = new QVBoxLayout;
  work->setSpacing(6);
  work->addWidget(detailLine_);
  work->addWidget(totalsLine_, 1);
  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  top->addWidget(animation_, 0, Qt::AlignTop);
  top->addLayout(work, 1);

  // How far it is, below the double line.
  auto* progress = new QGridLayout;
  progress->setHorizontalSpacing(8);
  progress->setVerticalSpacing(10);
  progress->addWidget(statusLabel_, 0, 0);
  progress->addWidget(statusLine_, 0, 1, 1, 2);
  progress->addWidget(progressBar_, 1, 0, 1, 2);
  progress->addWidget(percentage_, 1, 2);
  progress->addLayout(times, 2, 0, 1, 3);
  progress->addWidget(explanation_, 3, 0, 1, 3);
  progress->setColumnStretch(1, 1);
  progress->setRowStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addWidget(help);
  buttons->addStretch(1);
  buttons->addWidget(pauseButton_);
  buttons->addWidget(stopButton_);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(kMargin - 4, 12, kMargin, 0);
  body->setSpacing(12);
  body->addLayout(top, 2);
  // The double line starts below the animation, where the texts begin.
  auto* lines = new QHBoxLayout;
  lines->setContentsMargins(60 - (kMargin - 4), 0, 0, 0);
  lines->addWidget(new CEtchedLine(this, 2));
  body->addLayout(lines);
  auto* below = new QHBoxLayout;
  below->setContentsMargins(70 - (kMargin - 4), 0, 0, 0);
  below->addLayout(progress);
  body->addLayout(below, 3);

  auto* footer = new QVBoxLayout;
  footer->setContentsMargins(kMargin, 0, kMargin, 7);
  footer->setSpacing(7);
  footer->addWidget(new CEtchedLine(this));
  footer->addLayout(buttons);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(banner);
  page->addLayout(body, 1);
  page->addSpacing(6);
  page->addLayout(footer);
  KeepPageSize(this, kPageSize);

  // Left to right as they sit along the bottom edge: Help, then Pause and Stop.
  setTabOrder(help, pauseButton_);
  setTabOrder(pauseButton_, stopButton_);

  connect(pauseButton_, &QPushButton::clicked, this, &CVelmoraQelProcessingDialog::OnPauseResume);
  connect(stopButton_, &QPushButton::clicked, this, &CVelmoraQelProcessingDialog::OnStop);
  connect(help, &CHoverButton::clicked, this, &CVelmoraQelProcessingDialog::OnHelp);
  redrawTimer_.setSingleShot(true);
  connect(&redrawTimer_, &QTimer::timeout, this, &CVelmoraQelProcessingDialog::ShowPercent);
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &CVelmoraQelProcessingDialog::OnTimer);
}

void CVelmoraQelProcessingDialog::InitialiseTexts() {
  elapsedLabel_->setText(UiString(158));
  remainingLabel_->setText(UiString(300));
  QString what;
  if (Mode == MODE_SCAN) {
    // The search of free space reads every free cluster: it is said, and said to take longer.
    what = UiString(source_.Carve ? 1535 : 1450);
    detailLine_->setText(UiString(203));
    totalsLine_->setText(UiFormat(204, QString::fromStdString(recovery_.VolumeContext.DevicePath),
                                  source_.FileSystem, source_.SizeText));
    explanation_->setText(source_.Carve ? UiString(169) + QStringLiteral("\n\n") + UiString(1536)
                                        : UiString(169));
    statusLine_->setText(UiString(source_.Carve ? 1537 : 220));
    animation_->Open(CLIP_SCAN);
  } else if (Mode == MODE_SAVE || Mode == MODE_BURN) {
    const TreeTotals& selected = recovery_.Tree.Totals;
    const QString totals =
        UiFormat(218, QString::fromStdString(FormatExactSize(selected.SelectedBytes)),
                 selected.SelectedFiles, selected.SelectedFolders);
    totalsLine_->setText(totals);
    const std::uint32_t compressed = run_.Settings.CompressOutput;
    const QString destination = QString::fromStdString(run_.Settings.DestinationText);
    if (Mode == MODE_SAVE) {
      what = UiString(1451);
      detailLine_->setText(UiFormat(
          217, destination + (compressed ? QStringLiteral("/DRC.zip") : QStringLiteral("/DRC"))));
      explanation_->setText(UiString(185));
      statusLine_->setText(UiString(compressed ? 228 : 223));
      animation_->Open(compressed ? CLIP_SAVE_COMPRESSED : CLIP_SAVE);
    } else {
      what = UiString(1452);
      detailLine_->setText(UiFormat(217, destination));
      explanation_->setText(UiFormat(187, QStringLiteral("CD/DVD")));
      statusLine_->setText(UiString(227));
      animation_->Open(compressed ? CLIP_BURN_COMPRESSED : CLIP_BURN);
    }
  }
  StopPrompt = UiFormat(202, what);

  percentage_->setText(QStringLiteral("0%"));
  statusLabel_->setText(UiString(156));
  setWindowTitle(UiString(150));
  setWindowIcon(AppIcon());

  pauseButton_->setText(UiString(151));
  stopButton_->setText(UiString(152));
  helpButton_->SetToolTipText(UiString(160));

  StartTime = static_cast<std::int64_t>(std::time(nullptr));
  elapsedTime_->setText(QStringLiteral("00:00:00"));
  remaining_.Reset();
  remainingTime_->setText(QString::fromStdString(remaining_.Text()));
  jobClock_.start();
  timer_.start();
}

void CVelmoraQelProcessingDialog::StartAnimation() { animation_->Play(); }

void CVelmoraQelProcessingDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog gets a show event each time it is shown, and a second one must not start another
  // worker.
  if (started_) return;
  started_ = true;
  // The worker starts as the page comes up, before its first paint.
  if (Mode == MODE_SCAN) HandleMessage(WM_START_SCAN, 0, 0);
  if (Mode == MODE_SAVE) HandleMessage(WM_START_SAVE, 0, 0);
  if (Mode == MODE_BURN) HandleMessage(WM_START_BURN, 0, 0);
}

void CVelmoraQelProcessingDialog::HandleMessage(std::uint32_t message, std::uint64_t wParam,
                                                std::uint64_t lParam) {
  switch (message) {
    case WM_START_SCAN:
      WorkerActive = 1;
      StartWorker([this, deletedOnly = DeletedOnly,
                   carve = source_.Carve] { ScanThreadProc(recovery_, *this, deletedOnly, carve); },
                  WM_WORKER_DONE);
      break;
    case WM_START_SAVE:
      WorkerActive = 1;
      StartWorker([this] { SaveThreadProc(recovery_, *this, run_); }, WM_WORKER_DONE);
      break;
    case WM_START_BURN:
      WorkerActive = 1;
      burn_ = std::make_unique<BurnJob>(run_);
      StartWorker([this] { BurnThreadProc(recovery_, *this, *burn_); }, WM_WORKER_DONE);
      break;
    case WM_WORKER_PROGRESS:
      ShowProgress(wParam, lParam);
      break;
    case WM_DESTINATION_CHANGED:
      update();  // without its path there is nothing new to show
      break;
    case WM_WORKER_DONE:
      if (asking_) {
        donePending_ = true;  // ended before the question was answered: finish after it
        break;
      }
      EndPage();
      break;
    default:
      break;
  }
}

void CVelmoraQelProcessingDialog::ShowProgress(std::uint64_t done, std::uint64_t total) {
  // Progress that starts again is the next step of the job, with an estimate of its own.
  if (done < lastDone_) {
    remaining_.Reset();
    jobClock_.restart();
  }
  // Stored before the early returns below, so the estimate uses the latest amounts even when the
  // whole percentage has not changed.
  lastDone_ = done;
  lastTotal_ = total;
  std::uint32_t p = 0;
  // An unknown total of 0 counts as 0 percent and avoids the division. Otherwise the fraction is
  // cut off: 2 of 3 gives 66, and an amount above the total is held at 100.
  if (total != 0) {
    const double ratio = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    p = static_cast<std::uint32_t>(std::min(ratio, 100.0));
  }
  if (p == Percent) return;
  Percent = std::min<std::uint32_t>(p, 100);
  // A fast scan passes a percentage every millisecond or so: the display follows at most every
  // kMinRedrawMs, and always at once for 100 % (the completion message comes next).
  if (redrawTimer_.isActive()) {
    // A redraw is already scheduled and will pick up the new Percent, so nothing more is needed
    // below 100.
    if (Percent == 100) ShowPercent();
    return;
  }
  // Before the first redraw the clock is not valid; taking the full interval lets that redraw
  // happen immediately.
  const qint64 since = lastRedraw_.isValid() ? lastRedraw_.elapsed() : kMinRedrawMs;
  if (since >= kMinRedrawMs || Percent == 100) {
    ShowPercent();
  } else {
    // If the last redraw was 4 ms ago, the timer fires in 6 ms. Percentages arriving meanwhile
    // just overwrite Percent, so the newest one is displayed.
    redrawTimer_.start(static_cast<int>(kMinRedrawMs - since));
  }
}

void CVelmoraQelProcessingDialog::ShowPercent() {
  // A direct call makes a scheduled redraw pointless, so it is cancelled.
  redrawTimer_.stop();
  if (progressBar_->value() == static_cast<int>(Percent)) return;
  progressBar_->setValue(static_cast<int>(Percent));
  percentage_->setText(QString::asprintf("%u%%", Percent));
  ShowRemaining();
  lastRedraw_.start();
  ++progressRedraws_;
}

void CVelmoraQelProcessingDialog::EndPage() {
  if (ended_) return;
  ended_ = true;
  timer_.stop();
  WorkerActive = 0;
  // A stopped save or burn shows no message of its own: the found data must not come back
  // looking like a completed one.
  if (stoppedByUser_ && Mode == MODE_SAVE && run_.LastSaveResult != 1) {
    UiMessage(this, UiFormat(1316, QString::number(run_.SavedFiles)), MessageKind::Information);
  } else if (stoppedByUser_ && Mode == MODE_BURN && LastBurnResult() != 1) {
    UiMessage(this, UiString(1317), MessageKind::Information);
  }
  // The worker has returned: the wizard shows the found-data page once this one is gone.
  done(QDialog::Accepted);
}

void CVelmoraQelProcessingDialog::HandleWorkerFinished() {
  // A worker that ended without its WM_WORKER_DONE still ends the page.
  if (asking_) {
    donePending_ = true;
  } else {
    EndPage();
  }
}

void CVelmoraQelProcessingDialog::HandleDestinationChanged(const QString& path,
                                                           std::uint64_t forBurn) {
  // Burn mode keeps the destination text set at the start.
  if (forBurn == 0 && Mode != MODE_BURN) detailLine_->setText(UiFormat(217, path));
  update();
}

void CVelmoraQelProcessingDialog::HandleStatusText(const QString& text) {
  statusLine_->setText(text);
}

void CVelmoraQelProcessingDialog::HandleStopAnimation() { animation_->Stop(); }

void CVelmoraQelProcessingDialog::HandleStopTimer() { timer_.stop(); }

bool CVelmoraQelProcessingDialog::HandleAskNewName(std::string& name) {
  CInputName dialog(this, QString::fromStdString(name));
  // On a cancel, name is left untouched and false tells the caller that there is no new name.
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.NewName().toStdString();
  return true;
}

void CVelmoraQelProcessingDialog::OnTimer() {
  const auto now = static_cast<std::int64_t>(std::time(nullptr));
  // Computed anew from the start time on each tick, so late or lost ticks add no error. A pause
  // leaves this timer running, and the time spent paused is included.
  elapsedTime_->setText(ElapsedText(now - StartTime));
  ShowRemaining();
}

void CVelmoraQelProcessingDialog::ShowRemaining() {
  // Called from both the one-second timer and ShowPercent, so the estimate keeps moving while the
  // percentage stands still.
  remaining_.Update(lastDone_, lastTotal_, std::chrono::milliseconds(jobClock_.elapsed()));
  remainingTime_->setText(QString::fromStdString(remaining_.Text()));
}

void CVelmoraQelProcessingDialog::OnPauseResume() {
  if (!WorkerRunning()) return;
  if (pauseButton_->text() == UiString(151)) {
    HandleStopAnimation();
    HoldWorker();
    // OnStop finishes by releasing the worker and restarting the animation, which would end the
    // pause behind this button's back. Stop is therefore disabled until the job resumes.
    stopButton_->setEnabled(false);
    pauseButton_->setText(UiString(201));
  } else {
    StartAnimation();
    ReleaseWorker();
    stopButton_->setEnabled(true);
    pauseButton_->setText(UiString(151));
  }
}

void CVelmoraQelProcessingDialog::OnStop() {
  HandleStopAnimation();
  if (!WorkerRunning()) {
    WorkerActive = 0;
    return;
  }
  HoldWorker();
  asking_ = true;
  const auto answer =
      UiMessage(this, StopPrompt, MessageKind::Confirm, QMessageBox::Yes | QMessageBox::No);
  asking_ = false;
  StartAnimation();
  if (answer == QMessageBox::Yes) {
    stopButton_->setEnabled(false);
    pauseButton_->setEnabled(false);
    WorkerActive = 0;  // before the release, so the worker's next test already sees it
    stoppedByUser_ = true;
  }
  ReleaseWorker();
  if (donePending_) EndPage();
}

void CVelmoraQelProcessingDialog::OnHelp() { ShowHelp(this, QString()); }

bool CVelmoraQelProcessingDialog::CanClose() const { return !WorkerRunning() || ended_; }

void CVelmoraQelProcessingDialog::reject() {
  // Escape and the close box would leave the worker running behind a closed page.
  if (CanClose()) QDialog::reject();
}

void CVelmoraQelProcessingDialog::closeEvent(QCloseEvent* event) {
  if (CanClose()) {
    QDialog::closeEvent(event);
  } else {
    // Refuses the close while the job runs; the Stop button is the way to end it early.
    event->ignore();
  }
}

void CVelmoraQelProcessingDialog::keyPressEvent(QKeyEvent* event) {
  if (HelpKeyPressed(this, event, QString())) return;
  QDialog::keyPressEvent(event);
}

}  // namespace velmora::ui
