// What the processing page tells while a save or burn runs and as it ends: the totals line, the
// Help button's tool tip, the message that names the files that could not be read completely,
// and the progress of an image being written, at a large font.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "gui_test_support.h"
#include "output/burning_kit.h"
#include "output/save_run.h"
#include "output/save_settings.h"
#include "presentation/string_table.h"
#include "processing_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/hover_button.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/ui_resources.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"
#include "wizard_support.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::ui;

namespace {

// Compares what the processing page tells with exact expected texts. Two tests build the dialog
// alone. The other two scan a disk image, tick its whole tree, start a save or burn through the
// wizard and read the outcome from the message box that ends the run. That box is modal, so its
// answer is armed before the wizard runs. The tests share one Recovery, whose volume is closed
// after each row, and a URL handler that keeps a file browser from opening. A label that is not
// found yields a marker text, so the comparison fails with its name.
QString LabelText(QWidget* page, const char* name) {
  auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Stands in for the file browser a save opens at its end.
class FolderOpener : public QObject {
  Q_OBJECT
 public slots:
  // Taking the URL is enough to keep QDesktopServices from starting the desktop's own program.
  // This must stay a public slot with a single QUrl parameter, because init() registers it by its
  // name.
  void Open(const QUrl&) {}
};

// ntfs.img cut in the middle of deleted_in_live/contiguous_text.txt (clusters 4642-4678 of
// 4 KiB): its bytes from 40960 on cannot be read.
QString WriteTruncatedNtfs(const QString& folder) {
  QFile whole(FixturePath(QStringLiteral("ntfs.img")));
  if (!whole.open(QIODevice::ReadOnly)) return {};
  // Keeps (4642 + 10) * 4096 = 19,054,592 bytes, so the cut falls ten clusters into the file and
  // its first 10 * 4096 = 40960 bytes stay readable. A failed open or a short write gives an empty
  // path, which the caller checks.
  const QByteArray kept = whole.read(qint64{4642 + 10} * 4096);
  const QString path = folder + QStringLiteral("/cut.img");
  QFile cut(path);
  if (!cut.open(QIODevice::WriteOnly) || cut.write(kept) != kept.size()) return {};
  return path;
}

// Scans on the calling thread, so the tree is complete when ScanJob returns. Gives false when the
// drive does not open, when the scan leaves no root, or when no file ends up selected.
bool ScanAndTickAll(Recovery& recovery, const QString& path) {
  if (!OpenGatedDrive(recovery, path.toStdString())) return false;
  SilentPage page;
  page.WorkerActive = 1;
  ScanJob(recovery, 1, page);
  page.WorkerActive = 0;
  if (recovery.Tree.RootItem == nullptr) return false;
  SetCheckMark(recovery.Tree.RootItem, 1);
  // The totals are recounted after the root is ticked, since the result below is taken from them.
  RecountSelection(recovery.Tree);
  return recovery.Tree.Totals.SelectedFiles > 0;
}

}  // namespace

class ProcessingPageTexts : public QObject {
  Q_OBJECT

  Recovery recovery;
  FolderOpener opener;

 private slots:
  void init() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "Open"); }
  // Qt Test calls this after each test function and each data row, failed ones included, so the
  // next row does not start with the volume of the last one still open in the shared Recovery.
  void cleanup() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    GateDevice::Open();
    CloseVolume(recovery);
  }

  void totalsLineShowsTheFoundPagesSizeText_data();
  void totalsLineShowsTheFoundPagesSizeText();
  void helpButtonShowsItsToolTip();
  void incompleteFilesAreNamedInTheDetails_data();
  void incompleteFilesAreNamedInTheDetails();
  void burningAnImageShowsItsProgress();
};

void ProcessingPageTexts::totalsLineShowsTheFoundPagesSizeText_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<qulonglong>("bytes");
  QTest::addColumn<QString>("expected");
  // The unit follows the byte count before rounding: 1048575 / 1024 is just under 1024 and shows
  // as 1024.00 KB, while one byte more gives 1.00 MB. Below 1 KB the line stays in KB: 400 / 1024
  // = 0.39.
  const struct {
    qulonglong bytes;
    const char* text;
  } sizes[] = {
      {400, "Total 0.39 KB of data in 1 file(s) and 2 folder(s)"},
      {1536, "Total 1.50 KB of data in 1 file(s) and 2 folder(s)"},
      {1048575, "Total 1024.00 KB of data in 1 file(s) and 2 folder(s)"},
      {1048576, "Total 1.00 MB of data in 1 file(s) and 2 folder(s)"},
      {5368709120ULL, "Total 5.00 GB of data in 1 file(s) and 2 folder(s)"},
  };
  // Both modes must give the same line, so the five sizes make ten rows.
  for (const int mode : {MODE_SAVE, MODE_BURN}) {
    for (const auto& size : sizes) {
      QTest::addRow("%s %llu", mode == MODE_SAVE ? "save" : "burn", size.bytes)
          << mode << size.bytes << QString::fromLatin1(size.text);
    }
  }
}

void ProcessingPageTexts::totalsLineShowsTheFoundPagesSizeText() {
  QFETCH(int, mode);
  QFETCH(qulonglong, bytes);
  QFETCH(QString, expected);
  // The totals are set by hand, so this test needs no scan. They must be in place before the
  // dialog is built, because the label is read right after construction, without showing the page.
  recovery.Tree.Totals.SelectedBytes = bytes;
  recovery.Tree.Totals.SelectedFiles = 1;
  recovery.Tree.Totals.SelectedFolders = 2;
  SaveSettings settings;
  settings.DestinationText = "/media/stick";
  CVelmoraQelProcessingDialog page(recovery, mode, SaveRun(settings));
  QCOMPARE(LabelText(&page, "totalsLine"), expected);
}

void ProcessingPageTexts::helpButtonShowsItsToolTip() {
  CVelmoraQelProcessingDialog page(recovery, MODE_NONE);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  auto* help = page.findChild<CHoverButton*>(QStringLiteral("helpButton"));
  QVERIFY(help != nullptr);
  const QPoint at = help->rect().center();
  QTest::mouseMove(help, at);
  // Sending the help event directly avoids waiting for the hover delay. The tip's text is then
  // polled for, and hidden at the end so that it does not stay up into the next test.
  QHelpEvent event(QEvent::ToolTip, at, help->mapToGlobal(at));
  QApplication::sendEvent(help, &event);
  QTRY_COMPARE(QToolTip::text(), QStringLiteral("Help"));
  QToolTip::hideText();
}

void ProcessingPageTexts::incompleteFilesAreNamedInTheDetails_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("compressed");
  QTest::addColumn<int>("textId");
  // The last column is the id of the message expected at the end: it differs for a plain save, a
  // save into archives and a burn.
  QTest::newRow("save") << MODE_SAVE << false << 280;
  QTest::newRow("save into archives") << MODE_SAVE << true << 281;
  QTest::newRow("burn") << MODE_BURN << false << 321;
}

void ProcessingPageTexts::incompleteFilesAreNamedInTheDetails() {
  QFETCH(int, mode);
  QFETCH(bool, compressed);
  QFETCH(int, textId);
  QTemporaryDir work;
  const QString image = WriteTruncatedNtfs(work.path());
  QVERIFY(!image.isEmpty());
  QVERIFY(ScanAndTickAll(recovery, image));
  QVERIFY(QDir(work.path()).mkdir(QStringLiteral("out")));
  const QString out = work.path() + QStringLiteral("/out");
  SaveSettings settings;
  settings.DestinationDrive = out.toStdString();
  settings.DestinationText = settings.DestinationDrive;
  settings.CompressOutput = compressed ? 1 : 0;
  if (mode == MODE_BURN) {
    // The burn goes to an image file in the temporary folder instead of a real drive; the recorder
    // is chosen before the wizard starts the run.
    Burner().SetRecorder(
        PseudoDriveAddress((work.path() + QStringLiteral("/disc.iso")).toStdString()));
  }

  CRecoveryWizard wizard(recovery);
  wizard.ShowProcessingPage(mode, SaveRun(settings));
  QString text;
  QString caption;
  QString details;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Copies what the checks need while the box exists, then presses OK so the run can go on. The
  // lambda refers to locals of this test, so they must live until RunWizard returns.
  AnswerNextMessageBox([&](QMessageBox* box) {
    text = box->text();
    caption = box->windowTitle();
    details = box->detailedText();
    icon = box->icon();
    SaveScreenshot(box, QStringLiteral("processing_incomplete_%1").arg(textId));
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  LeaveNextFoundPage();
  QVERIFY(RunWizard(wizard));

  const QString cut = QStringLiteral("deleted_in_live/contiguous_text.txt");
  // The range starts at the cut, 10 * 4096 = 40960, and ends at the last byte of the 150,000-byte
  // file, both ends included.
  const QString ranges =
      QStringLiteral(" is incomplete: bytes 40960-149999 could not be read and are zeros.");
  QString named;
  // A burned file is named by its path on the disc, a saved one by its full path under the
  // destination folder, also when the output is compressed.
  if (mode == MODE_BURN) {
    named = QStringLiteral("Undelete0/") + cut + QStringLiteral(" on the disc") + ranges;
  } else {
    named = out + QStringLiteral("/Undelete0/") + cut + ranges;
  }
  // The details hold one line per incomplete file, and the message must give that same count. The
  // whole tree is ticked, so other files past the cut may be listed too; the test therefore looks
  // for its line among them.
  const QStringList lines = details.split(QLatin1Char('\n'));
  QVERIFY2(lines.contains(named), qPrintable(details));
  QCOMPARE(text, QString::fromStdString(FormatString(textId, std::to_string(lines.size()))));
  QCOMPARE(caption, QStringLiteral("Information"));
  QCOMPARE(icon, QMessageBox::Information);
}

void ProcessingPageTexts::burningAnImageShowsItsProgress() {
  // A desktop with a larger font than the offscreen default.
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSize(12);
  QApplication::setFont(large);
  // The font is application-wide and a failed QVERIFY returns at once, so a destructor puts the
  // old one back on each way out.
  struct RestoreFont {
    QFont font;
    ~RestoreFont() { QApplication::setFont(font); }
  } restore{before};

  QTemporaryDir work;
  QVERIFY(ScanAndTickAll(recovery, FixturePath(QStringLiteral("fat32.img"))));
  QVERIFY(QDir(work.path()).mkdir(QStringLiteral("cache")));
  const QString disc = work.path() + QStringLiteral("/disc.iso");
  SaveSettings settings;
  settings.DestinationDrive = (work.path() + QStringLiteral("/cache")).toStdString();
  settings.DestinationText = "disc.iso";
  settings.CompressOutput = 0;
  // "Image file...": an image file written through the pseudo drive, over in a moment.
  Burner().SetRecorder(PseudoDriveAddress(disc.toStdString()));

  CRecoveryWizard wizard(recovery);
  CVelmoraQelProcessingDialog& page = *wizard.ShowProcessingPage(MODE_BURN, SaveRun(settings));
  auto* bar = page.findChild<QProgressBar*>(QStringLiteral("progressBar"));
  auto* status = page.findChild<QLabel*>(QStringLiteral("statusLine"));
  QVERIFY(bar != nullptr && status != nullptr);
  QStringList shownTexts;
  QStringList clipped;
  // Notes each different status text once, and separately those that do not fit. The needed size
  // is measured with the label's own font, alignment and wrapping, so a wrapped text counts as
  // clipped only if its lines are too wide or too many for the label.
  const auto look = [&] {
    const QString shown = status->text();
    if (!shownTexts.contains(shown)) shownTexts << shown;
    const QRect room = status->contentsRect();
    const QRect needed = status->fontMetrics().boundingRect(
        room, int(status->alignment()) | (status->wordWrap() ? Qt::TextWordWrap : 0), shown);
    if ((needed.width() > room.width() || needed.height() > room.height()) &&
        !clipped.contains(shown)) {
      clipped << shown;
    }
  };
  QTimer poll;
  poll.setInterval(20);
  // With the page as context, Qt drops the connection when the page is destroyed, so the lambda
  // cannot touch its labels afterwards.
  connect(&poll, &QTimer::timeout, &page, look);
  poll.start();
  int barAtTheEnd = -1;
  QString percentageAtTheEnd;
  QString message;
  AnswerNextMessageBox([&](QMessageBox* box) {
    // One more look catches a status text set since the last 20 ms tick. The bar and percentage
    // are read here too, while the box holds the page in its final state.
    look();
    message = box->text();
    barAtTheEnd = bar->value();
    percentageAtTheEnd = LabelText(&page, "percentage");
    SaveScreenshot(&page, QStringLiteral("processing_burn_finalizing"));
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  LeaveNextFoundPage();
  QVERIFY(RunWizard(wizard));
  QCOMPARE(message, UiString(264));
  // Finalizing comes after the whole image was written: the bar says so.
  QCOMPARE(barAtTheEnd, 100);
  QCOMPARE(percentageAtTheEnd, QStringLiteral("100%"));
  QVERIFY2(shownTexts.contains(UiString(226)), qPrintable(shownTexts.join(QStringLiteral(" | "))));
  QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(" | "))));
}

QTEST_MAIN(ProcessingPageTexts)
#include "test_processing_page_texts.moc"
