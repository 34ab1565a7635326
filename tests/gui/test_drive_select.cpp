// The start-up and the drive-selection page, driven as a user would: the single-instance lock,
// choosing an entry, images that open or do not, help, and Next into the scan.
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "gui_test_support.h"
#include "partitions/lost_partition_list.h"
#include "processing_support.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "ui/help_window.h"
#include "ui/hover_button.h"
#include "ui/page_chrome.h"
#include "ui/physical_drives_dialog.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_app.h"
#include "ui/recovery_wizard.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"
#include "wizard_support.h"

using namespace velmora;
using namespace velmora::ui;
using velmora::test::AnswerNextModal;
using velmora::test::AtPageEnd;
using velmora::test::CountItems;
using velmora::test::FindTreeItem;
using velmora::test::FixturePath;
using velmora::test::FollowScan;
using velmora::test::RunModalScript;
using velmora::test::RunWizard;
using velmora::test::SaveScreenshot;

namespace {

// The switch button reads 213 or 254 depending on what the page lists, so finding it under one id
// also tells which way it stands. Null when no button has the text now.
QPushButton* ButtonNamed(QWidget* page, int textId) {
  for (auto* button : page->findChildren<QPushButton*>())
    if (button->text() == UiString(textId)) return button;
  return nullptr;
}

// Asks the accessibility interface rather than the widget's accessibleName property, so a name Qt
// derives from the widget's own text or from its label counts as well. Empty when the widget has
// no interface.
QString AccessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// Found by object name, since its text changes with the page's state and the choice.
QLabel* InformationPanel(QWidget* page) {
  return page->findChild<QLabel*>(QStringLiteral("informationPanel"));
}

// What a message box said, then OK on it, as the user would click it.
struct SeenBox {
  // Has to be spelled out, because declaring the deleted copy constructor below suppresses the
  // implicit default one. A copy would share the alive flag, and the first of the two to be
  // destroyed would silence the other.
  SeenBox() = default;
  SeenBox(const SeenBox&) = delete;
  SeenBox& operator=(const SeenBox&) = delete;
  // An answerer armed for a box that never came outlives this; it must not write here then.
  ~SeenBox() { *alive = false; }

  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool seen = false;
  // Shared with the answerer, which keeps its own reference: the flag can still be read after this
  // object has gone, where a plain member could not.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// Call this before the action that opens the box. A modal box holds up the code that opened it
// until it is answered, so an answerer armed afterwards would come too late.
void AnswerBox(SeenBox& seen, const QString& screenshot = {}) {
  // The box record is captured by reference but the flag by value, and the flag is tested before
  // anything is written through the reference.
  AnswerNextModal([&seen, alive = seen.alive, screenshot](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // Another kind of modal is left unanswered and the record unseen, so the caller's check on
    // seen fails.
    if (box == nullptr || !*alive) return;
    seen.text = box->text();
    seen.caption = box->windowTitle();
    seen.icon = box->icon();
    seen.seen = true;
    // The picture and the texts are taken first, as the click closes the box.
    if (!screenshot.isEmpty()) SaveScreenshot(box, screenshot);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
}

// The page over `images` (or one the wizard shows), shown, with its drive list loaded.
struct OpenPage {
  OpenPage(Recovery& recovery, const QStringList& images, DriveListState& state)
      : owned(std::make_unique<CDriveSelectDialog>(recovery, state, images)), page(*owned) {
    Init();
  }
  // Wraps a page the wizard owns, so nothing is deleted here and the reference is good only until
  // the wizard moves on. The dialog passed in has to be a drive page, since the cast is
  // dereferenced at once.
  explicit OpenPage(QDialog* shown) : page(*qobject_cast<CDriveSelectDialog*>(shown)) { Init(); }
  // Used by both constructors. It waits for at least one entry, so a page that will list nothing
  // cannot be opened this way; the empty-machine case builds its dialog directly for that reason.
  void Init() {
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_VERIFY(!page.Entries().empty());
    tree = page.findChild<QTreeView*>();
    QVERIFY(tree != nullptr);
  }
  // Relies on entry i of the page being row i under "My Computer", the tree's single top item
  // here. An unlisted path gives an invalid index. After Refresh the index has to be looked up
  // again.
  QModelIndex EntryIndex(const QString& path) const {
    const auto& entries = page.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (QString::fromStdString(entries[i].Info.DevicePath) == path)
        return tree->model()->index(static_cast<int>(i), 0, tree->model()->index(0, 0));
    }
    return {};
  }
  // Where the user clicks on an entry's state icon.
  QPoint StateIconPoint(const QModelIndex& index) const {
    // Asks the style where it would draw the check box, as the view does when painting. The style
    // makes room for one only if the option carries HasCheckIndicator. The row's rectangle is in
    // viewport coordinates, so the clicks go to the viewport and not to the tree.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return tree->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree)
        .center();
  }
  // Null when the wizard owns the page. It must stay declared before the reference below: members
  // are initialised in declaration order, and the reference binds to what this points at.
  std::unique_ptr<CDriveSelectDialog> owned;
  CDriveSelectDialog& page;
  QTreeView* tree = nullptr;
};

// A machine with neither drives nor disks: only the images the test gives are listed.
struct EmptyMachine {
  // The directory is declared before the roots, which are made from its path. The roots are also
  // copied into the shared state, but the directory is deleted with this object, so keep the
  // object alive as long as the pages that read it.
  explicit EmptyMachine(DriveListState& state) : roots(test::EmptyMachine(dir.path())) {
    state.Roots = roots;
  }
  QTemporaryDir dir;
  SystemRoots roots;
};

// Clicks the switch and, in the disk dialog the wizard shows in the page's place, searches the
// disk image `disk`; returns the drive page that follows once its list is loaded.
CDriveSelectDialog* SearchLostPartitions(CRecoveryWizard& wizard, CDriveSelectDialog& page,
                                         const QString& disk, QString* completion) {
  // Three modals pass through this script: the box about having no disks, the disk dialog, and the
  // box that reports the result. Returning false keeps the script armed for the next one; true
  // ends it after the report.
  RunModalScript([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      if (box->text() == UiString(167)) {  // the made-up machine has no disks
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        return false;
      }
      *completion = box->text();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      return true;
    }
    if (auto* disks = qobject_cast<CPhysicalDrivesDialog*>(modal)) {
      // Works the dialog only after the script has returned. The timer is tied to the dialog, so
      // it is dropped if the dialog goes first, and it captures by value because the script's own
      // variables may be gone by then.
      QTimer::singleShot(50, disks, [disks, disk] {
        if (!disks->AddImageFile(disk)) return;  // chooses it
        auto* ok = disks->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
      });
    }
    return false;
  });
  // The wizard replaces the drive page during the search, so the caller's reference is dead
  // afterwards and only the returned pointer may be used. The guarded pointer turns null when the
  // old page is deleted.
  QPointer<CDriveSelectDialog> before = &page;
  QTest::mouseClick(ButtonNamed(&page, 213), Qt::LeftButton);
  CDriveSelectDialog* after = nullptr;
  const bool came = QTest::qWaitFor(
      [&] {
        // The old page must be gone first, or it could be taken for the new one, as it has entries
        // too. Refresh is disabled while a list is loading, so its being enabled shows that
        // loading is done.
        after = qobject_cast<CDriveSelectDialog*>(wizard.CurrentPage());
        return before.isNull() && after != nullptr && !after->Entries().empty() &&
               ButtonNamed(after, 168)->isEnabled();
      },
      20000);
  if (!came) return nullptr;
  // A page that came but lists ordinary drives counts as failure too, so callers need only one
  // null check.
  return after != nullptr && after->ShowingLostPartitions() ? after : nullptr;
}

}  // namespace

// The cases work real pages with mouse and keys. A modal stops the test's own code until it is
// answered, so scripts and answerers are armed before the click that needs them, and what they see
// is kept in locals for checking later. Cases that use the wizard pass in their own Recovery, so
// the scan result can be read once the pages have gone.
class TestDriveSelect : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Parks the pointer well away, so that it does not hover over a page and change how it looks.
    QCursor::setPos(5000, 5000);
    QVERIFY(runtimeDir.isValid());
    // The lock file's path is built from this variable, so it has to be set before an application
    // object asks for the lock. Otherwise a copy already running on the desktop could make these
    // cases fail.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
  }

  // Runs before each case and each data row. It drops the images remembered from the last one and
  // also its roots, which may name a temporary directory that has since been deleted.
  void init() { state = DriveListState{}; }

  // The copies are objects in one process, so the lock has to clash within a process as well as
  // between two. The first is on the heap so that it can be released at a chosen moment.
  void secondCopyIsRefused() {
    // The full name is pinned, because copies shut each other out only while they agree on it.
    QCOMPARE(
        CRecoveryApp::LockFilePath(),
        runtimeDir.path() +
            QStringLiteral("/GlobalMutexVM-UNDELETE7C2A90E4_31B6_4D85_8E0F_A45C19D2B377.lock"));
    auto first = std::make_unique<CRecoveryApp>();
    QVERIFY(first->InitInstance());
    {
      CRecoveryApp second;
      SeenBox box;
      AnswerBox(box, QStringLiteral("startup_already_running"));
      // The message box opens and is answered inside this call, so its record is complete when the
      // call returns.
      QVERIFY(!second.InitInstance());
      QVERIFY(box.seen);
      QCOMPARE(box.text,
               QStringLiteral(
                   "Velmora Undelete already running.\nPlease close the running instance first."));
      QCOMPARE(box.caption, QStringLiteral("Error"));
      QCOMPARE(box.icon, QMessageBox::Critical);
    }
    {
      // The refused copy did not take the lock from the first one.
      CRecoveryApp third;
      SeenBox box;
      AnswerBox(box);
      QVERIFY(!third.InitInstance());
      QVERIFY(box.seen);
    }
    // Destroying the holder frees the lock, and the next copy can then start.
    first.reset();
    CRecoveryApp after;
    QVERIFY(after.InitInstance());
  }

  // Links left at the lock's names: the first sends the lock to the per-user name, a second
  // one there is named in the message.
  void lockNamesInTheWayAreAvoidedOrNamed() {
    const QString plain = CRecoveryApp::LockFilePath();
    // The plain name with a dash and the effective user id added: for user 1000 it ends in
    // "-1000.lock".
    const QString perUser = runtimeDir.path() + QStringLiteral("/") +
                            QString::fromLatin1(CRecoveryApp::kMutexName) + QStringLiteral("-") +
                            QString::number(::geteuid()) + QStringLiteral(".lock");
    // An earlier case may have left its lock file behind, and a link cannot be made over an
    // existing name. An absent file is fine too.
    QVERIFY(QFile::remove(plain) || !QFileInfo::exists(plain));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), plain));
    {
      CRecoveryApp app;
      SeenBox box;
      AnswerBox(box);
      // If a box did come, its text becomes the failure message.
      QVERIFY2(app.InitInstance(), qPrintable(box.text));
      QVERIFY(!box.seen);
      // A regular file here shows that the lock really moved to the second name.
      QVERIFY(QFileInfo(perUser).isFile());
    }
    // The lock file outlasts the application that held it, so it has to be removed before a link
    // can take its name.
    QVERIFY(QFile::remove(perUser));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), perUser));
    {
      CRecoveryApp app;
      SeenBox box;
      AnswerBox(box);
      // With both names taken there is no third to try: the start is refused, and the message
      // gives the path of the second.
      QVERIFY(!app.InitInstance());
      QVERIFY(box.seen);
      QVERIFY2(box.text.startsWith(QStringLiteral("Failed to load Velmora Undelete\n") + perUser +
                                   QStringLiteral(" is in the way")),
               qPrintable(box.text));
    }
    // The runtime directory is shared by all cases, so links left here would get in the way of a
    // later lock.
    QVERIFY(QFile::remove(plain));
    QVERIFY(QFile::remove(perUser));
  }

  void listsImagesAndChoosesOnlyByStateIconOrSpace() {
    Recovery recovery;
    const QString fat = FixturePath(QStringLiteral("fat16.img"));
    const QString ntfs = FixturePath(QStringLiteral("ntfs.img"));
    OpenPage open(recovery, {fat, ntfs}, state);
    CDriveSelectDialog& page = open.page;
    QCOMPARE(page.windowTitle(), QStringLiteral("Velmora Undelete"));
    QCOMPARE(page.size(), QSize(650, 500));
    QCOMPARE(open.tree->model()->index(0, 0).data().toString(), QStringLiteral("My Computer"));
    // The last image named at start comes chosen; Refresh forgets that.
    QPushButton* next = ButtonNamed(&page, 1009);
    QVERIFY(next != nullptr);
    QVERIFY(next->isEnabled());
    QCOMPARE(open.EntryIndex(ntfs).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Clears the choice made at start, so the steps below begin with nothing chosen.
    QTest::mouseClick(ButtonNamed(&page, 168), Qt::LeftButton);
    QLabel* panel = InformationPanel(&page);
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->text(), UiString(249));
    QVERIFY(!next->isEnabled());
    SaveScreenshot(&page, QStringLiteral("drive_select_welcome"));

    // Taken only after Refresh, since listing again may replace the items behind older indexes.
    const QModelIndex fatIndex = open.EntryIndex(fat);
    const QModelIndex ntfsIndex = open.EntryIndex(ntfs);
    QVERIFY(fatIndex.isValid() && ntfsIndex.isValid());
    QCOMPARE(fatIndex.data().toString(), QStringLiteral("Local Disk (fat16.img)  FAT16"));
    QCOMPARE(ntfsIndex.data().toString(), QStringLiteral("Local Disk (ntfs.img)  NTFS"));

    // A click on the name selects the entry and nothing more.
    const QPoint iconPoint = open.StateIconPoint(fatIndex);
    // Forty pixels to the right of the icon's centre on the same row, which lands on the name.
    const QPoint namePoint(iconPoint.x() + 40, iconPoint.y());
    QTest::mouseClick(open.tree->viewport(), Qt::LeftButton, {}, namePoint);
    QCOMPARE(open.tree->currentIndex(), fatIndex);
    QVERIFY(!next->isEnabled());
    QCOMPARE(fatIndex.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(panel->text(), UiString(249));

    // A click on its state icon chooses it.
    QTest::mouseClick(open.tree->viewport(), Qt::LeftButton, {}, iconPoint);
    QVERIFY(next->isEnabled());
    QCOMPARE(fatIndex.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The panel's welcome text gives way to the details only now, not when the row was merely
    // selected.
    QVERIFY(panel->text().startsWith(QStringLiteral("Drive: fat16.img\n\n")));
    QVERIFY(panel->text().contains(QStringLiteral("File system: FAT16")));
    QVERIFY(panel->text().contains(QStringLiteral("Free space: N/A")));
    SaveScreenshot(&page, QStringLiteral("drive_select_chosen"));

    // Space on the current entry chooses it instead; only one entry is ever chosen.
    open.tree->setFocus();
    // This only moves the current row; the choice changes with the key press that follows.
    open.tree->setCurrentIndex(ntfsIndex);
    QTest::keyClick(open.tree, Qt::Key_Space);
    QCOMPARE(ntfsIndex.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(fatIndex.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(panel->text().contains(QStringLiteral("File system: NTFS")));

    // "My Computer" has no state icon and cannot be chosen.
    open.tree->setCurrentIndex(open.tree->model()->index(0, 0));
    QTest::keyClick(open.tree, Qt::Key_Space);
    // Space on the root does not clear the earlier choice either.
    QCOMPARE(ntfsIndex.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Refresh lists again and forgets the choice.
    QTest::mouseClick(ButtonNamed(&page, 168), Qt::LeftButton);
    QVERIFY(!next->isEnabled());
    // Looked up afresh, as the list has been read again since the old index was taken.
    QCOMPARE(open.EntryIndex(ntfs).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  }

  void sampleImageIsListedAsScriptsRunStartsIt() {
    Recovery recovery;
    const QString sample = FixturePath(QStringLiteral("sample.img"));
    OpenPage open(recovery, {sample}, state);
    const QModelIndex index = open.EntryIndex(sample);
    QVERIFY(index.isValid());
    // A prefix is enough: it accepts "FAT", "FAT16" and "FAT32" alike, so the case does not depend
    // on the sample's FAT width.
    QVERIFY(index.data().toString().startsWith(QStringLiteral("Local Disk (sample.img)  FAT")));
    // Chosen at start, ready to scan.
    QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The entry chosen at start is also the current row, not just ticked.
    QCOMPARE(open.tree->currentIndex(), index);
    QVERIFY(ButtonNamed(&open.page, 1009)->isEnabled());
    SaveScreenshot(&open.page, QStringLiteral("drive_select_sample"));
  }

  // An exFAT image: its file system by name, its serial in two groups of four.
  void exfatImageShowsItsSerialInTwoGroups() {
    Recovery recovery;
    const QString exfat = FixturePath(QStringLiteral("exfat.img"));
    OpenPage open(recovery, {exfat}, state);
    QLabel* panel = InformationPanel(&open.page);
    QVERIFY(panel != nullptr);
    const QString text = panel->text();
    QVERIFY2(text.contains(UiString(145) + QStringLiteral("exFAT")), qPrintable(text));
    // The label is escaped so that its punctuation is matched literally. The closing line break
    // makes the match exact: "1A2B-3C4D" passes, while a serial with more digits after it does
    // not.
    const QRegularExpression serial(QRegularExpression::escape(UiString(144)) +
                                    QStringLiteral("[0-9A-F]{4}-[0-9A-F]{4}\n"));
    QVERIFY2(serial.match(text).hasMatch(), qPrintable(text));
  }

  void emptyMachineLoadsThenSaysNothingWasFound() {
    Recovery recovery;
    // A machine without drives: the list is read while the page says so in blue and waits.
    QTemporaryDir machine;
    const SystemRoots roots = test::EmptyMachine(machine.path());
    state.Roots = roots;
    // Built without OpenPage, which would wait for an entry that never comes. The temporary
    // directory is declared earlier so that it outlives the page.
    CDriveSelectDialog page(recovery, state);
    QLabel* panel = InformationPanel(&page);
    // The flags start as the opposite of what is expected, so the checks fail if the box never
    // comes.
    struct Loading {
      bool seen = false;
      QString text;
      QColor colour;
      bool waitCursor = false;
      bool refreshEnabled = true;
      bool switchEnabled = true;
    } loading;
    // The box opens while the page is still loading, and the page leaves that state once it is
    // answered. This is the moment to read the text, the colour and the buttons.
    AnswerNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (box == nullptr) return;
      loading.seen = box->text() == UiString(167);
      loading.text = panel->text();
      loading.colour = panel->palette().color(QPalette::WindowText);
      // The box itself shows an arrow over the page's wait cursor.
      loading.waitCursor = QApplication::overrideCursor() != nullptr;
      loading.refreshEnabled = ButtonNamed(&page, 168)->isEnabled();
      loading.switchEnabled = ButtonNamed(&page, 213)->isEnabled();
      SaveScreenshot(&page, QStringLiteral("drive_select_loading"));
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    page.show();
    QTRY_VERIFY(loading.seen);
    QCOMPARE(loading.text, QStringLiteral("Loading drive list"));
    QCOMPARE(loading.colour, QColor(Qt::blue));
    QVERIFY(loading.waitCursor);
    QVERIFY(!loading.refreshEnabled);
    QVERIFY(!loading.switchEnabled);
    // Loading ends some time after the box closes, so this waits. The cursor check that follows
    // then shows that the override cursor was taken off again.
    QTRY_VERIFY(ButtonNamed(&page, 168)->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(panel->palette().color(QPalette::WindowText) != QColor(Qt::blue));
    QVERIFY(page.Entries().empty());
    QVERIFY(!ButtonNamed(&page, 1009)->isEnabled());
  }

  // An empty deletedItem skips the search for a named item; the other checks still run for that
  // row.
  void nextScansTheImageAndLeadsToTheFoundData_data() {
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("fileSystem");
    QTest::addColumn<QString>("deletedItem");
    QTest::newRow("FAT16") << QStringLiteral("fat16.img") << QStringLiteral("FAT16")
                           << QStringLiteral("Old Photos");
    QTest::newRow("NTFS") << QStringLiteral("ntfs.img") << QStringLiteral("NTFS") << QString();
    // FAT12, named "FAT" as the system's probe names it.
    QTest::newRow("FAT12") << QStringLiteral("fat12.img") << QStringLiteral("FAT")
                           << QStringLiteral("Gone");
  }

  void nextScansTheImageAndLeadsToTheFoundData() {
    Recovery recovery;
    QFETCH(QString, image);
    QFETCH(QString, fileSystem);
    QFETCH(QString, deletedItem);
    const QString path = FixturePath(image);
    // The recovery belongs to the test, so its tree and volume can be read after the wizard has
    // ended.
    CRecoveryWizard wizard(recovery, {path});
    wizard.Start();
    OpenPage open(wizard.CurrentPage());
    QPointer<CDriveSelectDialog> drivePage = &open.page;
    int result = -1;
    // The result is picked up as the page ends, because the page itself is destroyed before the
    // scan.
    AtPageEnd(&open.page, [&] { result = open.page.result(); });
    const QModelIndex index = open.EntryIndex(path);
    // The image named at start comes chosen already, so this click must leave it chosen and not
    // toggle it off.
    QTest::mouseClick(open.tree->viewport(), Qt::LeftButton, {}, open.StateIconPoint(index));
    bool processing = false;
    bool found = false;
    bool driveGoneAtScan = false;
    // The guarded pointer is null only once the drive page has been deleted, so this records
    // whether that came before the processing page was shown.
    QObject::connect(&wizard, &CRecoveryWizard::PageShown, [&](QDialog* shown) {
      if (qobject_cast<CVelmoraQelProcessingDialog*>(shown)) driveGoneAtScan = drivePage.isNull();
    });
    FollowScan(&processing, &found);
    QTest::mouseClick(ButtonNamed(&open.page, 1009), Qt::LeftButton);
    // Runs the wizard to its end, so the values filled in by the callbacks are final from here on.
    QVERIFY(RunWizard(wizard));
    QVERIFY(processing);
    QVERIFY(found);
    QVERIFY(driveGoneAtScan);  // the drive page ended before the scan began
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(wizard.Source().FileSystem, fileSystem);
    QCOMPARE(QString::fromStdString(recovery.VolumeContext.DevicePath), path);
    QVERIFY(CountItems(recovery) > 0);
    if (!deletedItem.isEmpty()) {
      const RecoveredItem* item = FindTreeItem(recovery, deletedItem.toStdString());
      QVERIFY(item != nullptr && !item->IsInUse());
    }
    // Deleted items only, with the live folders leading to them: no live file at the top.
    for (const RecoveredItem* item = recovery.Tree.RootItem->FirstChild; item != nullptr;
         item = item->NextSibling)
      QVERIFY(item->IsFolder() || !item->IsInUse());
    // Comes last, after the checks that read the tree.
    CloseVolume(recovery);
  }

  // The check box sends the scan on into the free space: the processing page says so, and the
  // quick-formatted card's files come back under "Carved files".
  void carveCheckBoxSearchesTheFreeSpace() {
    Recovery recovery;
    const QString path = FixturePath(QStringLiteral("carve_fat.img"));
    CRecoveryWizard wizard(recovery, {path});
    wizard.Start();
    OpenPage open(wizard.CurrentPage());
    // Stays null if no check box has the expected text, which the check after the loop catches.
    QCheckBox* carve = nullptr;
    for (QCheckBox* box : open.page.findChildren<QCheckBox*>()) {
      if (box->text() == UiString(1533)) carve = box;
    }
    QVERIFY(carve != nullptr);
    QVERIFY(!carve->isChecked());
    QTest::mouseClick(open.tree->viewport(), Qt::LeftButton, {},
                      open.StateIconPoint(open.EntryIndex(path)));
    // A check box reacts only on its box and label, so the click goes near the left edge; the
    // middle of a wide widget could miss both.
    QTest::mouseClick(carve, Qt::LeftButton, {}, QPoint(8, carve->height() / 2));
    QVERIFY(carve->isChecked());
    QStringList processingTexts;
    // The labels are copied when the page is shown, as the page may be gone by the time the wizard
    // has ended.
    QObject::connect(&wizard, &CRecoveryWizard::PageShown, [&](QDialog* shown) {
      if (!qobject_cast<CVelmoraQelProcessingDialog*>(shown)) return;
      for (const QLabel* label : shown->findChildren<QLabel*>()) processingTexts << label->text();
    });
    bool processing = false;
    bool found = false;
    FollowScan(&processing, &found);
    QTest::mouseClick(ButtonNamed(&open.page, 1009), Qt::LeftButton);
    QVERIFY(RunWizard(wizard));
    QVERIFY(processing && found);
    QVERIFY(wizard.Source().Carve);
    QVERIFY(processingTexts.contains(UiString(1537)));
    // One label holds both texts with a blank line between them, so the whole string has to match.
    QVERIFY(processingTexts.contains(UiString(169) + QStringLiteral("\n\n") + UiString(1536)));
    // The path runs from the top of the tree: the folder for carved files, then one for the file
    // type, then the file.
    const RecoveredItem* jpeg = FindTreeItem(recovery, "Carved files/jpg/f0000100.jpg");
    QVERIFY(jpeg != nullptr);
    // The exact size shows that the search found where the picture ends, not just where it begins.
    QCOMPARE(jpeg->Size, std::uint64_t{22967});
    CloseVolume(recovery);
  }

  void lostPartitionsAreListedAndScannedWithEveryEntry() {
    Recovery recovery;
    // Declared before the wizard, which reads the made-up machine's roots, so that the directory
    // is still there while the pages run.
    EmptyMachine machine(state);
    CRecoveryWizard wizard(recovery, {FixturePath(QStringLiteral("fat16.img"))}, state.Roots);
    wizard.Start();
    QString completion;
    CDriveSelectDialog* lost =
        SearchLostPartitions(wizard, *qobject_cast<CDriveSelectDialog*>(wizard.CurrentPage()),
                             FixturePath(QStringLiteral("lost_aligned.img")), &completion);
    QVERIFY(lost != nullptr);
    OpenPage open(lost);
    // The report gives the number of volumes found, and the tree must then show as many rows.
    QCOMPARE(completion, UiFormat(253, 2));
    const QModelIndex computer = open.tree->model()->index(0, 0);
    QCOMPARE(open.tree->model()->rowCount(computer), 2);
    // Found volumes are numbered from 0 in list order, so row 1 is "Lost logical drive 1".
    QCOMPARE(open.tree->model()->index(0, 0, computer).data().toString(),
             QStringLiteral("Local Disk (Lost logical drive 0)  NTFS"));
    QCOMPARE(open.tree->model()->index(1, 0, computer).data().toString(),
             QStringLiteral("Local Disk (Lost logical drive 1)  FAT32"));
    QVERIFY(ButtonNamed(&open.page, 254) != nullptr);  // the switch now goes back
    QCOMPARE(InformationPanel(&open.page)->text(), UiString(255));
    // Opening an image is not offered while the list shows the results of a search.
    QVERIFY(!ButtonNamed(&open.page, 1006)->isEnabled());
    SaveScreenshot(&open.page, QStringLiteral("drive_select_lost_partitions"));

    const QModelIndex fat32 = open.tree->model()->index(1, 0, computer);
    QTest::mouseClick(open.tree->viewport(), Qt::LeftButton, {}, open.StateIconPoint(fat32));
    QVERIFY(InformationPanel(&open.page)->text().contains(QStringLiteral("Free space: N/A")));
    SaveScreenshot(&open.page, QStringLiteral("drive_select_lost_partition_chosen"));
    bool processing = false;
    bool found = false;
    FollowScan(&processing, &found);
    QTest::mouseClick(ButtonNamed(&open.page, 1009), Qt::LeftButton);
    QVERIFY(RunWizard(wizard));
    QVERIFY(processing && found);
    QCOMPARE(wizard.Source().FileSystem, QStringLiteral("FAT32"));
    // A found volume has no device path of its own to give, so this field holds its name from the
    // list.
    QCOMPARE(QString::fromStdString(recovery.VolumeContext.DevicePath),
             QStringLiteral("Lost logical drive 1"));
    // A lost volume lists every entry, the live ones too.
    for (const char* item : {"README.TXT", "DOCS", "DOCS/REPORT.TXT"}) {
      // Reached by path through live folders. A scan of an ordinary entry would leave out the live
      // files among these.
      const RecoveredItem* found_item = FindTreeItem(recovery, item);
      QVERIFY2(found_item != nullptr, item);
    }
    QVERIFY(FindTreeItem(recovery, "README.TXT")->IsInUse());
    CloseVolume(recovery);
  }

  // Back from a found volume lists the volumes of the search again; each can be scanned in turn
  // without a new search.
  void backListsTheFoundVolumesAgain() {
    Recovery recovery;
    EmptyMachine machine(state);
    CRecoveryWizard wizard(recovery, {FixturePath(QStringLiteral("fat16.img"))}, state.Roots);
    wizard.Start();
    QString completion;
    CDriveSelectDialog* lost =
        SearchLostPartitions(wizard, *qobject_cast<CDriveSelectDialog*>(wizard.CurrentPage()),
                             FixturePath(QStringLiteral("lost_aligned.img")), &completion);
    QVERIFY(lost != nullptr);
    QCOMPARE(completion, UiFormat(253, 2));
    // The second row is scanned first and the first row after it, so the second round shows that
    // the list survived a scan and still leads to the right volume.
    const struct Step {
      int row;
      QString fileSystem;
      QString label;
    } steps[] = {{1, QStringLiteral("FAT32"), QStringLiteral("Lost logical drive 1")},
                 {0, QStringLiteral("NTFS"), QStringLiteral("Lost logical drive 0")}};
    for (const Step& step : steps) {
      // A new wrapper each round: the wait at the end of the loop points the variable at the page
      // that Back opened, and the page before it has been deleted.
      OpenPage open(lost);
      QVERIFY(open.page.ShowingLostPartitions());
      const QModelIndex computer = open.tree->model()->index(0, 0);
      QCOMPARE(open.tree->model()->rowCount(computer), 2);
      QCOMPARE(open.tree->model()->index(0, 0, computer).data().toString(),
               QStringLiteral("Local Disk (Lost logical drive 0)  NTFS"));
      QCOMPARE(InformationPanel(&open.page)->text(), UiString(255));
      const QModelIndex volume = open.tree->model()->index(step.row, 0, computer);
      QTest::mouseClick(open.tree->viewport(), Qt::LeftButton, {}, open.StateIconPoint(volume));
      // Through the scan to the found data, and Back.
      bool found = false;
      // Boxes met on the way are dismissed and the script stays armed. On the found-data page it
      // clicks Back and ends, so the wizard returns to the drives instead of finishing.
      RunModalScript([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
          QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
          return false;
        }
        if (auto* page = qobject_cast<CVelmoraDataFoundDialog*>(modal)) {
          found = true;
          QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("back")), Qt::LeftButton);
          return true;
        }
        return false;
      });
      QPointer<CDriveSelectDialog> before = &open.page;
      QTest::mouseClick(ButtonNamed(&open.page, 1009), Qt::LeftButton);
      // All four conditions are needed: the scan was seen to finish, the old page has gone, a
      // drive page is current, and its list is filled. The limit is long because a whole scan fits
      // inside this wait.
      QVERIFY(QTest::qWaitFor(
          [&] {
            lost = qobject_cast<CDriveSelectDialog*>(wizard.CurrentPage());
            return found && before.isNull() && lost != nullptr && !lost->Entries().empty();
          },
          30000));
      // After Back the wizard still holds the source of the scan just done, so the round can be
      // checked against its own row.
      QCOMPARE(wizard.Source().FileSystem, step.fileSystem);
      QCOMPARE(QString::fromStdString(recovery.VolumeContext.DevicePath), step.label);
    }
    QVERIFY(lost->ShowingLostPartitions());
    QCOMPARE(lost->Entries().size(), std::size_t{2});
    // Cancels the last drive page, since the wizard would otherwise wait there for a user and
    // never end.
    lost->reject();
    QVERIFY(RunWizard(wizard));
    CloseVolume(recovery);
  }

  void switchGoesBackToTheDrives() {
    Recovery recovery;
    EmptyMachine machine(state);
    const QString fat = FixturePath(QStringLiteral("fat16.img"));
    CRecoveryWizard wizard(recovery, {fat}, state.Roots);
    wizard.Start();
    QString completion;
    CDriveSelectDialog* lost =
        SearchLostPartitions(wizard, *qobject_cast<CDriveSelectDialog*>(wizard.CurrentPage()),
                             FixturePath(QStringLiteral("lost_aligned.img")), &completion);
    QVERIFY(lost != nullptr);
    OpenPage open(lost);
    // A screen reader reads the switch as it reads now, both ways round.
    QCOMPARE(AccessibleName(ButtonNamed(&open.page, 254)),
             QStringLiteral("View existing partitions"));
    // Unlike the search, going back keeps the same page and lists again in place, so the wrapper
    // stays valid.
    QTest::mouseClick(ButtonNamed(&open.page, 254), Qt::LeftButton);
    QVERIFY(!open.page.ShowingLostPartitions());
    QCOMPARE(AccessibleName(ButtonNamed(&open.page, 213)),
             QStringLiteral("Search lost partitions"));
    // The found volumes are dropped from the recovery at once, before the drives have been listed.
    QVERIFY(recovery.LostPartitionList.empty());
    QCOMPARE(InformationPanel(&open.page)->text(), UiString(162));  // until the list is loaded
    QVERIFY(ButtonNamed(&open.page, 213) != nullptr);
    // The loading text is seen right after the click; the welcome text follows when the list is
    // ready, hence the wait.
    QTRY_COMPARE(InformationPanel(&open.page)->text(), UiString(249));
    // The image named at start is still listed after the trip to the found volumes and back.
    QVERIFY(open.EntryIndex(fat).isValid());
    QVERIFY(ButtonNamed(&open.page, 1006)->isEnabled());
  }

  void laterPagesListTheImagesOpenedBefore() {
    Recovery recovery;
    const QString fat = FixturePath(QStringLiteral("fat16.img"));
    const QString fat32 = FixturePath(QStringLiteral("fat32.img"));
    {
      // This page is destroyed at the end of the block, so only the shared state can carry the
      // images to the next one.
      OpenPage first(recovery, {fat}, state);
      QVERIFY(first.page.AddImageFile(fat32));
      // Adding a listed image again succeeds but makes no second entry, as the count of 2 below
      // confirms.
      QVERIFY(first.page.AddImageFile(fat));  // once is enough
    }
    // The page Back opens: both images, none chosen.
    OpenPage later(recovery, {}, state);
    QVERIFY(later.EntryIndex(fat).isValid());
    QVERIFY(later.EntryIndex(fat32).isValid());
    QCOMPARE(later.tree->model()->rowCount(later.tree->model()->index(0, 0)),
             static_cast<int>(later.page.Entries().size()));
    // Only the images are counted, because this case uses the real machine, whose own drives may
    // be listed as well.
    int images = 0;
    for (const auto& entry : later.page.Entries()) images += entry.IsImage ? 1 : 0;
    QCOMPARE(images, 2);
    // No row is chosen, although the first page had a choice: the images are carried over, but the
    // choice is not.
    QCOMPARE(later.page.ChosenRow(), -1);
    QVERIFY(!ButtonNamed(&later.page, 1009)->isEnabled());
  }

  void unrecognisedImageShowsTheMessageAndKeepsNextDisabled() {
    Recovery recovery;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blank.img"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One mebibyte of zeros (1 << 20 is 1048576 bytes), which holds no boot sector.
    file.write(QByteArray(1 << 20, '\0'));
    file.close();
    OpenPage open(recovery, {path}, state);
    const QModelIndex index = open.EntryIndex(path);
    QVERIFY(index.isValid());
    // The name ends in the two spaces that come before a file system's name, with nothing after
    // them.
    QCOMPARE(index.data().toString(), QStringLiteral("Local Disk (blank.img)  "));
    QTest::mouseClick(open.tree->viewport(), Qt::LeftButton, {}, open.StateIconPoint(index));
    QPushButton* next = ButtonNamed(&open.page, 1009);
    // An entry without a known file system can still be chosen; the volume is opened only on Next.
    QVERIFY(next->isEnabled());
    SeenBox box;
    AnswerBox(box, QStringLiteral("drive_select_not_recognised"));
    QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY(box.seen);
    // Nothing known at the image's start: the reason, and the search that may find a volume.
    QCOMPARE(box.text, UiString(147) + QStringLiteral("\nNo FAT or NTFS boot sector was found."));
    QCOMPARE(box.caption, QStringLiteral("Error"));
    // The failed entry cannot be tried again straight away, and the page stays open for another
    // choice.
    QVERIFY(!next->isEnabled());
    QVERIFY(open.page.isVisible());
  }

  void twoEntersAfterAFailedOpenStayOnThePage() {
    Recovery recovery;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blank.img"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1 << 20, '\0'));
    file.close();
    OpenPage open(recovery, {path}, state);
    // Key presses depend on the focus, which a window has only while it is active.
    QVERIFY(QTest::qWaitForWindowActive(&open.page));
    // The keyboard alone: onto the image, Space chooses it, Enter on Next.
    open.tree->setFocus();
    open.tree->setCurrentIndex(open.tree->model()->index(0, 0));
    // Steps down row by row, because drives of the real machine may be listed before the image.
    while (open.tree->currentIndex() != open.EntryIndex(path))
      QTest::keyClick(open.tree, Qt::Key_Down);
    QTest::keyClick(open.tree, Qt::Key_Space);
    QPushButton* next = ButtonNamed(&open.page, 1009);
    QVERIFY(next->isEnabled());
    // Tab on to Next, so it is Next that has the focus when it is disabled.
    for (int i = 0; i < 10 && QApplication::focusWidget() != next; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
    QString said;
    // Answers with Enter rather than through AnswerBox, which clicks, to keep the case to the
    // keyboard.
    AnswerNextModal([&said](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (box == nullptr) return;
      said = box->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(said.startsWith(UiString(147)));
    QVERIFY(!next->isEnabled());
    // Disabling the focused button makes the focus move, and it must land on the tree: on another
    // button, the next Enter would press it. The page knows its own focus widget at once, while
    // the application's follows only when the window is active again, so the next line waits.
    QCOMPARE(open.page.focusWidget(), open.tree);
    QTRY_COMPARE(QApplication::focusWidget(), open.tree);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(open.page.isVisible());
    // A rejected dialog also has the result 0, so it takes the visibility check above to show that
    // the page did not close.
    QCOMPARE(open.page.result(), 0);
  }

  void imageThatCannotBeReadIsTold() {
    Recovery recovery;
    OpenPage open(recovery, {FixturePath(QStringLiteral("fat16.img"))}, state);
    SeenBox box;
    AnswerBox(box);
    // The page shows the error itself before it returns false, so the answerer has to be armed
    // already.
    QVERIFY(!open.page.AddImageFile(QStringLiteral("/nonexistent/disk.img")));
    QVERIFY(box.seen);
    // The second line is the system's own text for a missing file.
    QCOMPARE(box.text, QStringLiteral("Failed to open drive.\nNo such file or directory"));
  }

  void openDiskImageAddsAndChoosesTheFile() {
    Recovery recovery;
    const QString fat32 = FixturePath(QStringLiteral("fat32.img"));
    OpenPage open(recovery, {FixturePath(QStringLiteral("fat16.img"))}, state);
    bool answered = false;
    AnswerNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr) return;
      // Tells the checks after the click that it was a file dialog that came, as another modal
      // returns before this.
      answered = true;
      // The containers the reader knows are offered by default, and all files beside them.
      const QStringList filters = dialog->nameFilters();
      QCOMPARE(filters.size(), 2);
      for (const char* pattern :
           {"*.img", "*.001", "*.aa", "*.E01", "*.vmdk", "*.vhd", "*.vhdx", "*.qcow2"}) {
        QVERIFY2(filters[0].contains(QLatin1String(pattern)), pattern);
      }
      QVERIFY(filters[1].contains(QStringLiteral("(*)")));
      SaveScreenshot(dialog, QStringLiteral("drive_select_open_image"));
      dialog->selectFile(fat32);
      // The slot is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    QTest::mouseClick(ButtonNamed(&open.page, 1006), Qt::LeftButton);
    QVERIFY(answered);
    const QModelIndex index = open.EntryIndex(fat32);
    QVERIFY(index.isValid());
    // The file just opened takes over the choice from the image named at start.
    QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(ButtonNamed(&open.page, 1009)->isEnabled());
  }

  void helpButtonAndF1OpenTheDriveTopic() {
    Recovery recovery;
    OpenPage open(recovery, {FixturePath(QStringLiteral("fat16.img"))}, state);
    auto* help = open.page.findChild<CHoverButton*>();
    QVERIFY(help != nullptr);
    QCOMPARE(help->toolTip(), QStringLiteral("Help"));
    QTest::mouseClick(help, Qt::LeftButton);
    auto* window = open.page.findChild<CHelpWindow*>();
    QVERIFY(window != nullptr && window->isVisible());
    // Only the end of the address is compared, so the place the help is loaded from does not
    // matter.
    QVERIFY(
        window->Browser()->source().toString().endsWith(QStringLiteral("undeleteselectdisk.htm")));
    QVERIFY(window->Browser()->toPlainText().contains(QStringLiteral("Choosing a drive")));
    SaveScreenshot(window, QStringLiteral("help_select_disk"));
    window->close();
    // Closing deletes the window a little later. Waiting for that makes sure that the one found
    // after F1 is new.
    QTRY_VERIFY(open.page.findChild<CHelpWindow*>() == nullptr);
    QTest::keyClick(&open.page, Qt::Key_F1);
    QVERIFY(open.page.findChild<CHelpWindow*>() != nullptr);
  }

  void pageDragsByItsFace() {
    Recovery recovery;
    OpenPage open(recovery, {FixturePath(QStringLiteral("fat16.img"))}, state);
    open.page.move(100, 100);
    // Read back rather than assumed, since the window system may not place the page exactly where
    // it was asked to.
    const QPoint start = open.page.pos();
    const QPoint face(330, 470);  // between the help button and Next
    // The point must be on the page itself, or in real use a child widget would get the press.
    QVERIFY(open.page.childAt(face) == nullptr);
    QTest::mousePress(&open.page, Qt::LeftButton, {}, face);
    // Built by hand so that it carries the left button as held down, which makes it a drag, along
    // with a matching global position.
    QMouseEvent move(QEvent::MouseMove, QPointF(face + QPoint(30, 20)),
                     open.page.mapToGlobal(QPointF(face + QPoint(30, 20))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&open.page, &move);
    QTest::mouseRelease(&open.page, Qt::LeftButton, {}, face + QPoint(30, 20));
    // The page moves by as much as the pointer did: from (100, 100) it would go to (130, 120).
    QCOMPARE(open.page.pos(), start + QPoint(30, 20));
  }

  void everyControlHasAnAccessibleName() {
    Recovery recovery;
    OpenPage open(recovery, {FixturePath(QStringLiteral("fat16.img"))}, state);
    for (QWidget* widget : open.page.findChildren<QWidget*>()) {
      // Only visible direct children count. Parts inside them, such as a view's viewport or scroll
      // bars, are left to the control that owns them.
      if (!widget->isVisible() || widget->parentWidget() != &open.page) continue;
      if (dynamic_cast<CEtchedLine*>(widget) != nullptr) continue;  // a line has nothing to say
      // The class name is the failure message, as a control without a name has little else to be
      // known by.
      QVERIFY2(!AccessibleName(widget).isEmpty(), widget->metaObject()->className());
    }
    // The tree is read by its label, without the mnemonic; the panel by what it says.
    QCOMPARE(AccessibleName(open.tree), QStringLiteral("Select Logical Drive"));
    QCOMPARE(AccessibleName(InformationPanel(&open.page)), InformationPanel(&open.page)->text());
  }

 private:
  // Lives as long as the test object, so the path put in the environment stays good for all the
  // cases.
  QTemporaryDir runtimeDir;
  DriveListState state;  // what the drive pages of one case share
};

// Widgets need a QApplication, which this macro creates before it runs the cases.
QTEST_MAIN(TestDriveSelect)
#include "test_drive_select.moc"
