// Times the scan of an image through the processing page (offscreen, as the drive page starts
// it) against the command line's `list` of the same image, alternating runs, and counts how
// often the page redrew its percentage meanwhile.
// Usage: processing_page_bench IMAGE CLI [RUNS]
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scan/source_session.h"
#include "ui/processing_dialog.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Ends the run once the scan reports completion: the completion message is answered, as a user
// would, outside the timed part; the page then ends by itself.
class RunWatcher : public QObject {
 public:
  QObject* percentage = nullptr;
  Clock::time_point completed{};
  std::vector<Clock::time_point> paints;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == percentage) paints.push_back(Clock::now());
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        if (completed == Clock::time_point{}) completed = Clock::now();
        QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
      }
    }
    return false;
  }
};

struct PageRun {
  double seconds = 0;
  int redraws = 0;        // percentages the page showed
  int paints = 0;         // paints of the percentage (the bar is redrawn with it)
  int busiestSecond = 0;  // most paints within any one second
};

int BusiestSecond(const std::vector<Clock::time_point>& times) {
  int most = 0;
  std::size_t first = 0;
  for (std::size_t last = 0; last < times.size(); ++last) {
    while (times[last] - times[first] >= std::chrono::seconds(1)) ++first;
    most = std::max(most, static_cast<int>(last - first + 1));
  }
  return most;
}

PageRun RunPage(const std::string& image) {
  RunWatcher watcher;
  qApp->installEventFilter(&watcher);
  const auto start = Clock::now();
  velmora::Recovery recovery;
  const velmora::OpenResult opened = velmora::OpenLogicalDrive(recovery, image);
  if (!opened.Ok()) {
    std::fprintf(stderr, "cannot open %s: %s\n", image.c_str(),
                 opened.MessageText().English().c_str());
    std::exit(1);
  }
  velmora::ui::ScanSource source;
  source.FileSystem = QStringLiteral("NTFS");
  velmora::ui::CVelmoraQelProcessingDialog page(recovery, velmora::ui::MODE_SCAN, source);
  watcher.percentage = page.findChild<QLabel*>(QStringLiteral("percentage"));
  page.exec();
  qApp->removeEventFilter(&watcher);
  PageRun run;
  run.seconds = Seconds(watcher.completed - start);
  run.redraws = page.ProgressRedraws();
  run.paints = static_cast<int>(watcher.paints.size());
  run.busiestSecond = BusiestSecond(watcher.paints);
  return run;
}

double RunCli(const QString& cli, const QString& image) {
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  const auto start = Clock::now();
  process.start(cli, {QStringLiteral("list"), image});
  process.waitForFinished(-1);
  const double seconds = Seconds(Clock::now() - start);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "%s list failed\n", qPrintable(cli));
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IMAGE CLI [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string image = argv[1];
  const QString cli = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;

  double bestCli = 1e9;
  PageRun bestPage{1e9, 0, 0, 0};
  int busiestSecond = 0;
  for (int i = 0; i < runs; ++i) {
    bestCli = std::min(bestCli, RunCli(cli, QString::fromStdString(image)));
    const PageRun run = RunPage(image);
    if (run.seconds < bestPage.seconds) bestPage = run;
    busiestSecond = std::max(busiestSecond, run.busiestSecond);
  }
  const double ratio = bestPage.seconds / bestCli;
  std::printf("CLI list:                 %.3f s (best of %d)\n", bestCli, runs);
  std::printf("processing page scan:     %.3f s (best of %d), %.3f x the CLI (limit 1.05)\n",
              bestPage.seconds, runs, ratio);
  std::printf("percentages shown:        %d\n", bestPage.redraws);
  std::printf(
      "redraws of the percentage: %d in the fastest run; at most %d within one second of any "
      "run (limit 101)\n",
      bestPage.paints, busiestSecond);
  const bool ok = ratio <= 1.05 && busiestSecond <= 101;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}
