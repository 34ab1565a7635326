// The processing page driven as a user would: scans of fixture images to the end (also from the
// drive page's Next), pause and resume, both answers to the stop question, a save and a burn.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include "gui_test_support.h"
#include "output/burn_engine.h"
#include "output/burning_kit.h"
#include "output/save_run.h"
#include "output/save_settings.h"
#include "presentation/size_text.h"
#include "presentation/string_table.h"
#include "processing_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "ui/help_window.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/state_icon_tree.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"
#include "volume/volume_context.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::ui;

namespace {

// A label that does not exist comes back as a text with its name in it, so a comparison fails with
// a readable message where a null pointer would crash.
QString LabelText(QWidget* page, const char* name) {
  auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

QPushButton* Button(QWidget* page, const char* name) {
  return page->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Answers the next message box with `button` after checking its text, and records that it came.
void AnswerBox(const QString& expectedText, QMessageBox::StandardButton button, QWidget* page,
               const QString& screenshot, bool* seen) {
  // This only arms the answer; the box comes later, after AnswerBox has returned. So the text,
  // button and screenshot name are captured by value, while `seen` points to a variable of the
  // caller that must still exist then.
  AnswerNextModal(
      [=](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), expectedText);
        if (!screenshot.isEmpty()) SaveScreenshot(box, screenshot);
        // Set only after the text has matched. A check that fails leaves just this handler, and
        // the flag that stays false then fails the caller's own check after the wizard has run.
        if (seen != nullptr) *seen = true;
        QTest::mouseClick(box->button(button), Qt::LeftButton);
      },
      page);
}

// Leaves the found-data page that follows, after checking that it lists the root's children.
void ExpectFoundPage(bool* seen) {
  // Armed before the wizard runs, like AnswerBox. `seen` is handed on to LeaveNextFoundPage, so it
  // too has to outlive the page.
  LeaveNextFoundPage(
      [&](QWidget* widget) {
        auto* found = qobject_cast<CVelmoraDataFoundDialog*>(widget);
        QVERIFY(found != nullptr);
        QVERIFY(found->List()->model() != nullptr);
        QVERIFY(found->List()->model()->rowCount() > 0);
      },
      seen);
}

// Items the engine finds on `path` when it scans on this thread, for comparison; the image is
// then opened again for the page (an NTFS scan uses up the prepared $MFT runs), with what the
// drive page would hand on in `source`.
std::uint64_t DirectScanCount(Recovery& recovery, const std::string& path, std::uint8_t deletedOnly,
                              ScanSource* source = nullptr) {
  // Opens the image, scans it on the calling thread and counts the items, then opens it once more.
  // A result of 0 also stands for an image that would not open either time, which is why callers
  // insist on more than 0.
  if (!OpenGatedDrive(recovery, path)) return 0;
  SilentPage page;
  page.WorkerActive = 1;
  ScanJob(recovery, deletedOnly, page);
  page.WorkerActive = 0;
  // Counted before the image is opened again, as the number has to describe the tree that this
  // scan built.
  const std::uint64_t count = CountItems(recovery);
  return OpenGatedDrive(recovery, path, source) ? count : 0;
}

// What a processing page showed as it ended.
struct PageEnd {
  // The starting values are ones that a page which ended well does not leave, such as -1 for the
  // result and 1 for workerActive. A record that was never filled in therefore fails the checks.
  int result = -1;
  bool hidden = false;
  QString percentage;
  QString statusLine;
  int bar = -1;
  int redraws = 0;
  std::uint32_t workerActive = 1;
  std::string destinationPath;  // of its save
  std::uint32_t lastBurnResult = 0;
};

// Records `page`'s PageEnd into `end` when it ends.
void RecordEnd(CVelmoraQelProcessingDialog* page, PageEnd* end) {
  // The values are copied at the moment the page ends, so a test can check them after RunWizard
  // without touching the page. `end` is written through a pointer and has to live until then.
  AtPageEnd(page, [page, end] {
    end->result = page->result();
    end->hidden = page->isHidden();
    end->percentage = LabelText(page, "percentage");
    end->statusLine = LabelText(page, "statusLine");
    end->bar = page->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value();
    end->redraws = page->ProgressRedraws();
    end->workerActive = page->WorkerActive.load();
    end->destinationPath = page->Run().DestinationPath;
    end->lastBurnResult = page->LastBurnResult();
  });
}

// The tree of `path` with every item ticked, as the found-data page leaves it for a save; the
// image is open again for the save's reads.
bool ScanAndTickAll(Recovery& recovery, const std::string& path) {
  // The scan inside DirectScanCount serves to check the image and leaves it freshly opened; the
  // scan that follows builds the tree which the save uses.
  if (DirectScanCount(recovery, path, 1) == 0) return false;
  SilentPage page;
  page.WorkerActive = 1;
  ScanJob(recovery, 1, page);
  page.WorkerActive = 0;
  SetCheckMark(recovery.Tree.RootItem, 1);
  // Recounted after the tick, as the result below and the totals that the save and burn tests
  // expect on the page are read from Tree.Totals.
  RecountSelection(recovery.Tree);
  return recovery.Tree.Totals.SelectedFiles > 0;
}

// Stands in for the file browser the save opens at its end.
class FolderOpener : public QObject {
  Q_OBJECT
 public:
  // The local paths asked for, in order. The save test compares the whole list, so a second
  // opening of the folder would fail it.
  QStringList opened;
 public slots:
  // QDesktopServices calls this slot by its name, "Open", so a new name has to be changed in the
  // setUrlHandler calls as well.
  void Open(const QUrl& url) { opened << url.toLocalFile(); }
};

}  // namespace

// Most tests follow one order. The gate is shut so that the worker waits at its reads, the page is
// made, and the answers to the coming boxes are armed. A single-shot timer then acts from inside
// RunWizard's event loop and opens the gate. An answer armed after the gate is open could miss its
// box, and the wizard would wait for ever.
class TestProcessingDialog : public QObject {
  Q_OBJECT

  // The recovery of the test that runs; cleanup closes it for the next.
  Recovery recovery;

 private slots:
  void elapsedTimeWrapsAfterADay_data();
  void elapsedTimeWrapsAfterADay();
  void percentage_data();
  void percentage();
  void scanRunsToTheEnd_data();
  void scanRunsToTheEnd();
  void nextOnTheDrivePageScans_data();
  void nextOnTheDrivePageScans();
  void pauseHoldsTheScanAndDisablesStop();
  void stopQuestion_data();
  void stopQuestion();
  void saveModeShowsWhereItSaves();
  void stoppedSaveSaysItWasNotCompleted();
  void burnModeBurnsToADisc();
  void destinationChanged_data();
  void destinationChanged();
  void cleanup();
};

// Runs after each test and each of its data rows, also after a failure. The gate is opened first,
// so that no read stays held there and the next test can scan its image; only then is the volume
// closed.
void TestProcessingDialog::cleanup() {
  GateDevice::Open();
  CloseVolume(recovery);
}

void TestProcessingDialog::elapsedTimeWrapsAfterADay_data() {
  QTest::addColumn<qint64>("seconds");
  QTest::addColumn<QString>("text");
  QTest::newRow("start") << qint64(0) << QStringLiteral("00:00:00");
  QTest::newRow("under a minute") << qint64(59) << QStringLiteral("00:00:59");
  QTest::newRow("a day less a second") << qint64(86399) << QStringLiteral("23:59:59");
  // 25 h 3 min 7 s are 90187 seconds. Less a day of 86400 that leaves 3787, which is 01:03:07: the
  // hours start again at 0 and do not go on to 25.
  QTest::newRow("25 h 3 min 7 s") << qint64(25 * 3600 + 3 * 60 + 7) << QStringLiteral("01:03:07");
}

void TestProcessingDialog::elapsedTimeWrapsAfterADay() {
  QFETCH(qint64, seconds);
  QFETCH(QString, text);
  QCOMPARE(ElapsedText(seconds), text);
}

void TestProcessingDialog::percentage_data() {
  QTest::addColumn<quint64>("done");
  QTest::addColumn<quint64>("total");
  QTest::addColumn<QString>("shown");
  QTest::newRow("no total") << quint64(5) << quint64(0) << QStringLiteral("0%");
  QTest::newRow("truncated") << quint64(2) << quint64(3) << QStringLiteral("66%");
  QTest::newRow("past the total") << quint64(150) << quint64(100) << QStringLiteral("100%");
  // The total is 2^34 * 4 = 2^36, whose lower 32 bits are all zero, so a total cut to 32 bits
  // would look like none at all. 3 of it rounds down to 0 %.
  QTest::newRow("beyond 32 bits") << quint64(3) << (quint64(1) << 34) * 4 << QStringLiteral("0%");
}

void TestProcessingDialog::percentage() {
  QFETCH(quint64, done);
  QFETCH(quint64, total);
  QFETCH(QString, shown);
  // No wizard and no scan take part here: the test sends the progress messages that otherwise come
  // from a worker.
  CVelmoraQelProcessingDialog page(recovery, MODE_NONE);
  // The same whole percentage twice is one redraw (none when it stays at 0).
  page.SendMessage(WM_WORKER_PROGRESS, done, total);
  page.SendMessage(WM_WORKER_PROGRESS, done, total);
  QTRY_COMPARE(LabelText(&page, "percentage"), shown);
  QCOMPARE(page.ProgressRedraws(), shown == QStringLiteral("0%") ? 0 : 1);
}

void TestProcessingDialog::scanRunsToTheEnd_data() {
  QTest::addColumn<QString>("image");
  QTest::addColumn<QString>("fileSystem");
  QTest::newRow("fat32") << QStringLiteral("fat32.img") << QStringLiteral("FAT32");
  QTest::newRow("ntfs") << QStringLiteral("ntfs.img") << QStringLiteral("NTFS");
}

void TestProcessingDialog::scanRunsToTheEnd() {
  QFETCH(QString, image);
  QFETCH(QString, fileSystem);
  const std::string path = FixturePath(image).toStdString();
  ScanSource source;
  // The reference count comes from a scan without the page. It has to run before the gate is shut,
  // as its reads are made on this thread and nobody could open the gate for them.
  const std::uint64_t expected = DirectScanCount(recovery, path, 1, &source);
  QVERIFY(expected > 0);
  GateDevice::Shut();  // the first screenshot shows the page at work

  CRecoveryWizard wizard(recovery);
  CVelmoraQelProcessingDialog& page = *wizard.ShowProcessingPage(MODE_SCAN, source);
  PageEnd end;
  // Registered before the wizard runs, as the page's last state can be read only while it ends.
  RecordEnd(&page, &end);
  QCOMPARE(page.windowTitle(), UiString(150));
  QCOMPARE(page.size(), QSize(650, 500));
  // These are the texts before any work is done. They hold still because the gate is shut and the
  // event loop has not yet run for the page.
  QCOMPARE(LabelText(&page, "percentage"), QStringLiteral("0%"));
  QCOMPARE(LabelText(&page, "statusLine"), UiString(220));
  QCOMPARE(LabelText(&page, "detailLine"), UiString(203));
  QVERIFY(LabelText(&page, "totalsLine").contains(fileSystem));
  QVERIFY(LabelText(&page, "totalsLine").contains(QString::fromStdString(path)));
  QCOMPARE(LabelText(&page, "elapsedTime"), QStringLiteral("00:00:00"));
  QCOMPARE(LabelText(&page, "remainingTime"), QStringLiteral("--:--:--"));

  bool completed = false;
  bool found = false;
  ExpectFoundPage(&found);
  // Fires inside RunWizard's event loop. The gate is opened last, once the screenshot is taken and
  // the answer to the completion message is armed, since the scan may finish at any time after
  // that.
  QTimer::singleShot(100, &page, [&] {
    SaveScreenshot(
        &page, QStringLiteral("processing_scan_") + QString(image).remove(QStringLiteral(".img")));
    AnswerBox(UiString(221), QMessageBox::Ok, &page,
              QStringLiteral("processing_scan_completed_message"), &completed);
    GateDevice::Open();
  });
  QVERIFY(RunWizard(wizard));
  QCOMPARE(end.result, int(QDialog::Accepted));
  QVERIFY(completed);
  QVERIFY(found);
  QVERIFY(end.hidden);
  QCOMPARE(end.percentage, QStringLiteral("100%"));
  QCOMPARE(end.bar, 100);
  QCOMPARE(end.statusLine, UiString(157));
  QVERIFY(end.redraws >= 1);
  // The label is redrawn only when the whole percentage changes, and from 1 to 100 that can happen
  // 100 times at most, however many progress messages come.
  QVERIFY(end.redraws <= 100);
  QCOMPARE(end.workerActive, 0u);
  // The page's scan must find just what the direct scan found, so nothing is lost by working in
  // another thread.
  QCOMPARE(CountItems(recovery), expected);
}

void TestProcessingDialog::nextOnTheDrivePageScans_data() {
  QTest::addColumn<QString>("image");
  QTest::newRow("fat16") << QStringLiteral("fat16.img");
  QTest::newRow("ntfs") << QStringLiteral("ntfs.img");
}

void TestProcessingDialog::nextOnTheDrivePageScans() {
  QFETCH(QString, image);
  const QString path = FixturePath(image);
  // The wizard gets the image's path and offers it as a drive. The test opens no volume itself:
  // the click on Next has to do all that DirectScanCount or OpenGatedDrive does in the other
  // tests.
  CRecoveryWizard wizard(recovery, {path});
  wizard.Start();
  auto& drives = *qobject_cast<CDriveSelectDialog*>(wizard.CurrentPage());
  int result = -1;
  // The drive page's own result, taken as it ends; the processing page that follows is checked
  // from its message box instead.
  AtPageEnd(&drives, [&] { result = drives.result(); });
  bool completed = false;
  bool found = false;
  QTimer::singleShot(50, &drives, [&] {
    const auto& entries = drives.Entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
      return QString::fromStdString(e.Info.DevicePath) == path;
    });
    QVERIFY(entry != entries.end());
    // The entry's place in the list is also its row under the tree's first top-level item, which
    // is how the path leads to the icon to click. ChosenRow then confirms that the two orders
    // agree.
    const int row = static_cast<int>(entry - entries.begin());
    auto* tree = drives.findChild<CStateIconTree*>();
    auto* model = qobject_cast<QStandardItemModel*>(tree->model());
    ClickStateIcon(tree, model->item(0)->child(row)->index());
    QCOMPARE(drives.ChosenRow(), row);
    AnswerNextMessageBox([&](QMessageBox* box) {
      QCOMPARE(box->text(), UiString(221));
      // The test has no pointer to the processing page, as the wizard makes it after Next. The
      // message box is the page's child, so the page is reached through it.
      auto* page = qobject_cast<CVelmoraQelProcessingDialog*>(box->parentWidget());
      QVERIFY(page != nullptr);
      QCOMPARE(LabelText(page, "percentage"), QStringLiteral("100%"));
      QCOMPARE(LabelText(page, "statusLine"), UiString(157));
      QVERIFY(LabelText(page, "totalsLine").contains(path));
      SaveScreenshot(page, QStringLiteral("processing_scan_completed_") +
                               QString(image).remove(QStringLiteral(".img")));
      completed = true;
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    ExpectFoundPage(&found);
    auto buttons = drives.findChildren<QPushButton*>();
    const auto next = std::find_if(buttons.begin(), buttons.end(),
                                   [](QPushButton* b) { return b->text() == UiString(1009); });
    QVERIFY(next != buttons.end());
    // Clicked last: from here on the scan runs without a gate, and both the completion message and
    // the found-data page must already have their answers waiting.
    QTest::mouseClick(*next, Qt::LeftButton);
  });
  QVERIFY(RunWizard(wizard));
  QCOMPARE(result, int(QDialog::Accepted));
  QVERIFY(completed);
  QVERIFY(found);
}

void TestProcessingDialog::pauseHoldsTheScanAndDisablesStop() {
  ScanSource source;
  QVERIFY(
      OpenGatedDrive(recovery, FixturePath(QStringLiteral("fat16.img")).toStdString(), &source));
  GateDevice::Shut();
  CRecoveryWizard wizard(recovery);
  CVelmoraQelProcessingDialog& page = *wizard.ShowProcessingPage(MODE_SCAN, source);
  PageEnd end;
  RecordEnd(&page, &end);
  bool completed = false;
  bool found = false;
  ExpectFoundPage(&found);
  QTimer::singleShot(50, &page, [&] {
    QPushButton* pause = Button(&page, "pauseButton");
    QPushButton* stop = Button(&page, "stopButton");
    QCOMPARE(pause->text(), UiString(151));
    // The one button serves both ways: its text changes from 151 to 201 while the scan is paused,
    // and the second click below brings 151 back and enables Stop again.
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), UiString(201));
    QVERIFY(!stop->isEnabled());
    SaveScreenshot(&page, QStringLiteral("processing_scan_paused"));
    // Held: with its reads free again, the worker still shows no progress.
    GateDevice::Open();
    // Gives a worker that was not held the time to show progress. Without the wait, 0% would prove
    // nothing, as the scan might just not have got that far.
    QTest::qWait(200);
    QCOMPARE(LabelText(&page, "percentage"), QStringLiteral("0%"));
    // Escape and the close box do not end a page whose worker runs.
    QTest::keyClick(&page, Qt::Key_Escape);
    // Both ways of closing are tried while the pause is on, so a paused worker counts as a running
    // one. The click after them shows that the page still works.
    page.close();
    QVERIFY(page.isVisible());
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), UiString(151));
    QVERIFY(stop->isEnabled());
    AnswerBox(UiString(221), QMessageBox::Ok, &page, QString(), &completed);
  });
  QVERIFY(RunWizard(wizard));
  QCOMPARE(end.result, int(QDialog::Accepted));
  QVERIFY(completed);
  QVERIFY(found);
  QCOMPARE(end.percentage, QStringLiteral("100%"));
}

void TestProcessingDialog::stopQuestion_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("no lets the scan finish") << false;
  QTest::newRow("yes ends it early") << true;
}

void TestProcessingDialog::stopQuestion() {
  QFETCH(bool, yes);
  ScanSource source;
  const std::uint64_t whole =
      DirectScanCount(recovery, FixturePath(QStringLiteral("fat32.img")).toStdString(), 1, &source);
  // At least two items are needed, so that a stopped scan has room to find fewer.
  QVERIFY(whole > 1);
  GateDevice::Shut();
  CRecoveryWizard wizard(recovery);
  CVelmoraQelProcessingDialog& page = *wizard.ShowProcessingPage(MODE_SCAN, source);
  PageEnd end;
  RecordEnd(&page, &end);
  bool completed = false;
  bool found = false;
  // Stopped or not, the scan leads on to the found-data page with what it found.
  ExpectFoundPage(&found);
  QPushButton* pause = Button(&page, "pauseButton");
  QPushButton* stop = Button(&page, "stopButton");
  QTimer::singleShot(50, &page, [&] {
    // The answer is armed before the click on Stop, because that click opens the question and does
    // not return until it is answered.
    AnswerNextModal(
        [&](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          QVERIFY(box != nullptr);
          QCOMPARE(box->text(), UiFormat(202, "scanning"));
          QCOMPARE(box->windowTitle(), UiString(161));
          if (!yes) SaveScreenshot(box, QStringLiteral("processing_stop_question"));
          // The worker is held while the question is open.
          GateDevice::Open();
          QTest::qWait(200);
          QCOMPARE(LabelText(&page, "percentage"), QStringLiteral("0%"));
          // Only No lets the scan reach its end, so only then is a completion message expected.
          // Its answer is armed before the question closes, as the worker goes on from there.
          if (!yes) AnswerBox(UiString(221), QMessageBox::Ok, &page, QString(), &completed);
          QTest::mouseClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        },
        &page);
    QTest::mouseClick(stop, Qt::LeftButton);
    // Back from the question: Yes has disabled both buttons, No left them as they were.
    QCOMPARE(stop->isEnabled(), !yes);
    QCOMPARE(pause->isEnabled(), !yes);
  });
  QVERIFY(RunWizard(wizard));
  QCOMPARE(end.result, int(QDialog::Accepted));
  QCOMPARE(completed, !yes);
  QVERIFY(found);
  QCOMPARE(end.workerActive, 0u);
  QVERIFY(recovery.Tree.RootItem != nullptr);
  if (yes) {
    // The gate was opened while the question held the worker, so a scan that went on regardless
    // would reach the full count and 100 %.
    QVERIFY(CountItems(recovery) < whole);
    QVERIFY(end.percentage != QStringLiteral("100%"));
  } else {
    QCOMPARE(CountItems(recovery), whole);
  }
}

void TestProcessingDialog::saveModeShowsWhereItSaves() {
  QVERIFY(ScanAndTickAll(recovery, FixturePath(QStringLiteral("fat32.img")).toStdString()));
  QTemporaryDir destination;
  SaveSettings settings;
  settings.DestinationDrive = destination.path().toStdString();
  settings.DestinationText = settings.DestinationDrive;
  settings.CompressOutput = 0;
  FolderOpener opener;
  // Takes the place of the desktop's handler for file URLs, so no file browser opens during the
  // test. It is taken out again after the run, as `opener` lives on this function's stack.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "Open");

  // Shut only now, as ScanAndTickAll has to read the image on this thread first. From here the
  // save's reads wait until the timer opens the gate.
  GateDevice::Shut();
  CRecoveryWizard wizard(recovery);
  CVelmoraQelProcessingDialog& page = *wizard.ShowProcessingPage(MODE_SAVE, SaveRun(settings));
  PageEnd end;
  RecordEnd(&page, &end);
  // Before the worker has made its folder the page names "DRC" under the destination; the timer
  // below then finds a folder that begins with "Undelete" in its place.
  QCOMPARE(LabelText(&page, "detailLine"),
           UiFormat(217, destination.path() + QStringLiteral("/DRC")));
  QCOMPARE(
      LabelText(&page, "totalsLine"),
      UiFormat(218, QString::fromStdString(FormatExactSize(recovery.Tree.Totals.SelectedBytes)),
               recovery.Tree.Totals.SelectedFiles, recovery.Tree.Totals.SelectedFolders));
  QCOMPARE(LabelText(&page, "explanation"), UiString(185));
  QCOMPARE(LabelText(&page, "statusLine"), UiString(223));
  bool completed = false;
  bool found = false;
  LeaveNextFoundPage({}, &found);
  QString shownRoot;
  QTimer::singleShot(100, &page, [&] {
    AnswerBox(UiString(198), QMessageBox::Ok, &page,
              QStringLiteral("processing_save_completed_message"), &completed);
    // Opens the gate however the handler is left. A check that fails returns from it early, and
    // with the gate still shut the save could not end and RunWizard would not return.
    struct OpenGateAtEnd {
      ~OpenGateAtEnd() { GateDevice::Open(); }
    } openGate;
    // The save has made its numbered folder and named it on the page.
    const QString detail = LabelText(&page, "detailLine");
    QVERIFY(detail.startsWith(UiFormat(217, destination.path() + QStringLiteral("/Undelete"))));
    // Cuts off as many characters as the text has without a folder, which leaves the path alone,
    // as the folder stands at the end of the text.
    shownRoot = detail.mid(UiFormat(217, QString()).size());
    SaveScreenshot(&page, QStringLiteral("processing_save"));
  });
  QVERIFY(RunWizard(wizard));
  QCOMPARE(end.result, int(QDialog::Accepted));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QVERIFY(completed);
  QVERIFY(found);
  QCOMPARE(end.statusLine, UiString(224));
  // The folder named on the page, the one the save wrote to and the one opened at the end must be
  // the same, and it must have something in it.
  QCOMPARE(shownRoot, QString::fromStdString(end.destinationPath));
  QCOMPARE(opener.opened, QStringList{shownRoot});
  QVERIFY(!QDir(shownRoot).isEmpty());
}

// Yes to the stop question during a save: before the found data comes back, the page says the
// save was not completed and how many files it saved.
void TestProcessingDialog::stoppedSaveSaysItWasNotCompleted() {
  QVERIFY(ScanAndTickAll(recovery, FixturePath(QStringLiteral("fat32.img")).toStdString()));
  // Noted before the run, to be compared with the number of files saved by the time the page
  // ended.
  const std::uint64_t selected = recovery.Tree.Totals.SelectedFiles;
  QTemporaryDir destination;
  SaveSettings settings;
  settings.DestinationDrive = destination.path().toStdString();
  settings.DestinationText = settings.DestinationDrive;
  FolderOpener opener;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "Open");
  GateDevice::Shut();
  CRecoveryWizard wizard(recovery);
  CVelmoraQelProcessingDialog& page = *wizard.ShowProcessingPage(MODE_SAVE, SaveRun(settings));
  // Starts at 1, so the 0 expected below for a stopped save can only come from the page.
  std::uint32_t result = 1;
  std::uint64_t savedFiles = 0;
  AtPageEnd(&page, [&] {
    result = page.Run().LastSaveResult;
    savedFiles = page.Run().SavedFiles;
  });
  bool found = false;
  LeaveNextFoundPage({}, &found);
  QString told;
  QTimer::singleShot(100, &page, [&] {
    // Two boxes come one after the other: the stop question, then the message about the save. The
    // inner answer is armed before Yes is clicked, so it is ready for the second box.
    AnswerNextModal(
        [&](QWidget* modal) {
          auto* question = qobject_cast<QMessageBox*>(modal);
          QVERIFY(question != nullptr);
          AnswerNextModal(
              [&](QWidget* next) {
                auto* box = qobject_cast<QMessageBox*>(next);
                QVERIFY(box != nullptr);
                // Only kept here and compared after the run, since the number of saved files it
                // must contain is read when the page ends.
                told = box->text();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
              },
              &page);
          QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
          // Opened after Yes, so the save learns of the stop before its held reads go on. The
          // other way round, a small image could be saved completely first.
          GateDevice::Open();
        },
        &page);
    QTest::mouseClick(Button(&page, "stopButton"), Qt::LeftButton);
  });
  QVERIFY(RunWizard(wizard));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QVERIFY(found);
  QCOMPARE(result, 0u);
  QVERIFY(savedFiles < selected);
  QCOMPARE(told, UiFormat(1316, QString::number(savedFiles)));
}

void TestProcessingDialog::burnModeBurnsToADisc() {
  QVERIFY(ScanAndTickAll(recovery, FixturePath(QStringLiteral("fat16.img")).toStdString()));
  QTemporaryDir work;
  // The disc is a plain file: SetRecorder below gets a pseudo drive address made from this path,
  // so the test needs no burner. The cache folder lies next to it, and its path is what the
  // settings carry as the drive.
  const QString disc = work.path() + QStringLiteral("/disc.iso");
  QVERIFY(QDir(work.path()).mkdir(QStringLiteral("cache")));
  SaveSettings settings;
  settings.DestinationDrive = (work.path() + QStringLiteral("/cache")).toStdString();
  settings.DestinationText = "disc.iso";
  settings.CompressOutput = 0;
  Burner().SetRecorder(PseudoDriveAddress(disc.toStdString()));
  FolderOpener opener;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "Open");

  GateDevice::Shut();
  CRecoveryWizard wizard(recovery);
  CVelmoraQelProcessingDialog& page = *wizard.ShowProcessingPage(MODE_BURN, SaveRun(settings));
  PageEnd end;
  RecordEnd(&page, &end);
  // A burn shows DestinationText, here "disc.iso", and not the cache folder in DestinationDrive.
  // The text is noted in `before` and compared again once the worker is under way.
  QCOMPARE(LabelText(&page, "detailLine"), UiFormat(217, "disc.iso"));
  QCOMPARE(
      LabelText(&page, "totalsLine"),
      UiFormat(218, QString::fromStdString(FormatExactSize(recovery.Tree.Totals.SelectedBytes)),
               recovery.Tree.Totals.SelectedFiles, recovery.Tree.Totals.SelectedFolders));
  QCOMPARE(LabelText(&page, "explanation"), UiFormat(187, "CD/DVD"));
  QCOMPARE(LabelText(&page, "statusLine"), UiString(227));
  const QString before = LabelText(&page, "detailLine");
  bool completed = false;
  bool found = false;
  LeaveNextFoundPage({}, &found);
  QTimer::singleShot(100, &page, [&] {
    AnswerBox(UiString(264), QMessageBox::Ok, &page, QString(), &completed);
    // As in the save test, the gate opens even when a check below fails, so the burn can end and
    // RunWizard returns.
    struct OpenGateAtEnd {
      ~OpenGateAtEnd() { GateDevice::Open(); }
    } openGate;
    // The cache's folder is not the destination a burn shows.
    QCOMPARE(LabelText(&page, "detailLine"), before);
    SaveScreenshot(&page, QStringLiteral("processing_burn"));
    // Help (the button and F1) opens the default help topic.
    QTest::mouseClick(page.findChild<QWidget*>(QStringLiteral("helpButton")), Qt::LeftButton);
    auto* help = page.window()->findChild<CHelpWindow*>();
    QVERIFY(help != nullptr);
    QTRY_VERIFY(help->isVisible());
    QVERIFY(
        help->Browser()->source().toString().endsWith(CHelpWindow::TopicPath(QString()).mid(1)));
    // Closed before F1 is pressed, so that the window being visible again is the work of the key
    // and not left over from the button.
    help->close();
    QTest::keyClick(&page, Qt::Key_F1);
    QTRY_VERIFY(help->isVisible());
    help->close();
  });
  QVERIFY(RunWizard(wizard));
  QCOMPARE(end.result, int(QDialog::Accepted));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QVERIFY(completed);
  QVERIFY(found);
  QCOMPARE(end.percentage, QStringLiteral("100%"));
  QCOMPARE(end.lastBurnResult, 1u);
  // The file did not exist before the burn, so any size above 0 shows that the burn wrote to it.
  QVERIFY(QFileInfo(disc).size() > 0);
}

// The second argument decides for a save: 0 puts the new folder on the page and 1 leaves the line
// alone. A burn leaves it alone even with 0, as the folder is only its cache.
void TestProcessingDialog::destinationChanged_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("lParam");
  QTest::addColumn<bool>("shown");
  QTest::newRow("save, show it") << MODE_SAVE << 0 << true;
  QTest::newRow("save, do not show it") << MODE_SAVE << 1 << false;
  QTest::newRow("burn") << MODE_BURN << 0 << false;
}

void TestProcessingDialog::destinationChanged() {
  QFETCH(int, mode);
  QFETCH(int, lParam);
  QFETCH(bool, shown);
  SaveSettings settings;
  settings.DestinationText = "/media/stick";
  CVelmoraQelProcessingDialog page(recovery, mode, SaveRun(settings));
  const QString before = LabelText(&page, "detailLine");
  // Called directly on a page that no wizard runs, so the line can change only through this call
  // and the comparison with `before` is exact.
  page.DestinationChanged("/media/stick/Undelete7", static_cast<std::uint64_t>(lParam));
  QCOMPARE(LabelText(&page, "detailLine"),
           shown ? UiFormat(217, "/media/stick/Undelete7") : before);
}

QTEST_MAIN(TestProcessingDialog)
#include "test_processing_dialog.moc"
