// Times a save of every deleted file of an image through the processing page (offscreen, as Save
// on the found-data page starts it) against the command line's `recover` of the same selection,
// alternating runs. Both sides open the image, scan it, tick everything and save it.
// Usage: save_page_bench IMAGE CLI OUTPUT_FOLDER [RUNS]
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "output/save_run.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/processing_dialog.h"
#include "volume/recovered_item.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"
#include "worker/worker_page.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Answers the completion message (the end of the timed part); the page then ends by itself.
class RunWatcher : public QObject {
 public:
  // The default value, the clock's epoch, stands for "no message box shown yet".
  Clock::time_point completed{};
  QString message;

 protected:
  // Installed on the application object, so it sees the events of every widget, including a
  // message box it has no pointer to. Returning false lets each event go on to its receiver.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      // Only the first box stops the clock, while the text below is that of the latest box.
      if (completed == Clock::time_point{}) completed = Clock::now();
      message = box->text();
      // Queued rather than called here, because the box is still being shown. With the box as
      // context, the call is dropped if the box is destroyed first.
      QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
    }
    return false;
  }
};

// Swallows the file browser a finished save opens.
class NoBrowser : public QObject {
  Q_OBJECT
 public slots:
  // Found by its name through the meta-object, hence the Q_OBJECT above and the .moc include at
  // the end.
  void Open(const QUrl&) {}
};

// Files written below `folder`, to check that both sides saved the same selection.
std::size_t FilesBelow(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) ++count;
  }
  return count;
}

// Deletes whatever the folder held before, so OUTPUT_FOLDER must not contain anything worth
// keeping.
void Empty(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

double RunPage(const std::string& image, const std::string& output) {
  using namespace velmora;
  Recovery recovery;
  // Done before the clock starts, so deleting the previous run's files is not timed.
  Empty(output);
  RunWatcher watcher;
  qApp->installEventFilter(&watcher);
  const auto start = Clock::now();
  if (!OpenLogicalDrive(recovery, image).Ok()) {
    std::fprintf(stderr, "cannot open %s\n", image.c_str());
    std::exit(1);
  }
  SilentPage silent;
  silent.WorkerActive = 1;
  ScanJob(recovery, 1, silent);
  silent.WorkerActive = 0;
  SetCheckMark(recovery.Tree.RootItem, 1);
  RecountSelection(recovery.Tree);
  const std::uint32_t ticked = recovery.Tree.Totals.SelectedFiles;
  SaveSettings settings;
  settings.DestinationDrive = output;
  settings.DestinationText = output;
  // Splits the time for the printed line only; the result still counts from the opening of the
  // image.
  const auto saveStart = Clock::now();
  {
    // The block destroys the page before the volume it works on is closed below.
    ui::CVelmoraQelProcessingDialog page(recovery, ui::MODE_SAVE, SaveRun(settings));
    page.exec();
  }
  qApp->removeEventFilter(&watcher);
  // Also catches a run that showed no box, since the text is then empty; past this check
  // `completed` is set.
  if (watcher.message != QString::fromUtf8("Saving operation completed successfully")) {
    std::fprintf(stderr, "the page's save did not complete: %s\n", qPrintable(watcher.message));
    std::exit(1);
  }
  std::fprintf(stderr, "page: %u files ticked, %zu saved; open and scan %.3f s, save %.3f s\n",
               ticked, FilesBelow(output), Seconds(saveStart - start),
               Seconds(watcher.completed - saveStart));
  // Ends at the message, not at the return of exec(), leaving out closing the page and counting
  // files. With the save starting at 2 s and the message at 5 s, the line above shows 2 and 3, and
  // 5 is returned.
  const double seconds = Seconds(watcher.completed - start);
  CloseVolume(recovery);
  return seconds;
}

double RunCli(const QString& cli, const QString& image, const std::string& output) {
  Empty(output);
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  const auto start = Clock::now();
  process.start(cli, {QStringLiteral("recover"), image, QStringLiteral("--to"),
                      QString::fromStdString(output)});
  // -1 waits without limit; the default would give up after 30 seconds.
  process.waitForFinished(-1);
  const double seconds = Seconds(Clock::now() - start);
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "%s recover failed\n", qPrintable(cli));
    std::exit(1);
  }
  std::fprintf(stderr, "CLI: %zu saved, %.3f s\n", FilesBelow(output), seconds);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s IMAGE CLI OUTPUT_FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  NoBrowser noBrowser;
  // The handler must stay alive while registered, so it is unset before main returns.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &noBrowser, "Open");
  const std::string image = argv[1];
  const QString cli = QString::fromLocal8Bit(argv[2]);
  const std::string output = argv[3];
  // Text that is no number gives 0, which is raised to one run.
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

  double bestCli = 1e9;
  double bestPage = 1e9;
  for (int i = 0; i < runs; ++i) {
    // Taking turns spreads slow spells of the machine over both sides, and the minimum keeps the
    // least disturbed run of each.
    bestCli = std::min(bestCli, RunCli(cli, QString::fromStdString(image), output));
    bestPage = std::min(bestPage, RunPage(image, output));
  }
  std::filesystem::remove_all(output);
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  const double ratio = bestPage / bestCli;
  std::printf("CLI recover:                 %.3f s (best of %d)\n", bestCli, runs);
  std::printf("processing page save:        %.3f s (best of %d), %.3f x the CLI (limit 1.05)\n",
              bestPage, runs, ratio);
  // For a CLI best of 10.0 s, a page best of 10.4 s gives 1.04 and passes, while 10.6 s gives 1.06
  // and fails.
  const bool ok = ratio <= 1.05;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  return ok ? 0 : 1;
}

#include "save_page_bench.moc"
