// The found-data page's list as a user works with it over a small tree made here: the Modified
// column and the dates' tool tips, a sort that holds for every folder, Find by size or date alone
// and the criteria it brings back; and the page that follows a save, whose first tick works.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "found_tree_support.h"
#include "gui_test_support.h"
#include "item_view_support.h"
#include "processing_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/find_dialog.h"
#include "ui/found_models.h"
#include "ui/hover_button.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"
#include "wizard_support.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// FILETIMEs (UTC) and DOS dates the tree below uses.
constexpr std::uint64_t kMarch17At140509 = 133551579090000000ULL;  // 2024-03-17 14:05:09
// A FILETIME counts steps of 100 ns, so 10000000 make a second. This value and the one above are
// 6617169 seconds apart: 76 days, 14 hours, 6 minutes and 9 seconds.
constexpr std::uint64_t kDec31At2359 = 133485407400000000ULL;      // 2023-12-31 23:59:00
constexpr std::uint64_t kJan2At083045 = 133802802450000000ULL;     // 2025-01-02 08:30:45
// A DOS date keeps the years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in the
// low five bits. Here that is 44 * 512 + 3 * 32 + 17 = 22641; there is no room for a time of day.
constexpr std::uint16_t kMarch17 = ((2024 - 1980) << 9) | (3 << 5) | 17;
constexpr std::uint16_t kJune1 = ((2022 - 1980) << 9) | (6 << 5) | 1;

// One file of the test tree. A modified value of 0 means that the time is unknown, and created
// serves as the access date too.
struct Entry {
  const char16_t* name;
  std::uint64_t size;
  std::uint64_t modified;
  std::uint16_t created;
};

// Appends an item to the parent's children, so they stand in the order of the calls. The parent
// must not be null. Folders are added without an entry and keep the size and dates that NewItem
// gave them.
RecoveredItem* Add(Recovery& recovery, RecoveredItem* parent, const std::u16string& name,
                   bool folder, const Entry* entry = nullptr) {
  RecoveredItem* item = recovery.Tree.NewItem();
  recovery.Tree.SetName(*item, name);
  item->Flags = folder ? (Folder | InUse) : 0;
  if (entry) {
    item->Size = entry->size;
    item->ModifiedTime = entry->modified;
    item->CreationDate = entry->created;
    item->AccessDate = entry->created;
  }
  item->Parent = parent;
  // Following the link rather than the item lets an empty folder and a filled one share the same
  // code: the walk stops at the first null link, be it FirstChild or the last NextSibling. It
  // counts on NewItem leaving NextSibling null.
  RecoveredItem** link = &parent->FirstChild;
  while (*link) link = &(*link)->NextSibling;
  *link = item;
  return item;
}

// root: Alpha {b.txt, A.txt, c.txt}, Beta {z.bin, y.bin, x.bin, big.dat}, notes.txt; each
// folder's entries in an order no column sorts them in.
void MakeTree(Recovery& recovery) {
  RecoveredItem* root = test::NewRoot(recovery);
  RecoveredItem* alpha = Add(recovery, root, u"Alpha", true);
  RecoveredItem* beta = Add(recovery, root, u"Beta", true);
  // Sizes and times are distinct within each folder, so every sort has exactly one right result.
  // Name, size and modified time each put these three files in a different order.
  const Entry alphaFiles[] = {{u"b.txt", 300, kJan2At083045, kMarch17},
                              {u"A.txt", 100, kMarch17At140509, kMarch17},
                              {u"c.txt", 200, kDec31At2359, kMarch17}};
  for (const Entry& e : alphaFiles) Add(recovery, alpha, e.name, false, &e);
  // big.dat is the odd one out for the Find tests: it is the only file of at least 1 KB and the
  // only one created in June 2022. x.bin has no modified time.
  const Entry betaFiles[] = {{u"z.bin", 5, kMarch17At140509, kMarch17},
                             {u"y.bin", 50, kDec31At2359, kMarch17},
                             {u"x.bin", 20, 0, kMarch17},
                             {u"big.dat", 5000, kJan2At083045, kJune1}};
  for (const Entry& e : betaFiles) Add(recovery, beta, e.name, false, &e);
  const Entry note{u"notes.txt", 10, kMarch17At140509, kMarch17};
  Add(recovery, root, note.name, false, &note);
}

void ClickPart(QAbstractItemView* view, const QModelIndex& index, QStyle::SubElement part) {
  test::ClickPart(view, index, part);
}

// The folder must be a direct child of the root. The click lands on the text and not on the check
// box, so the folder is shown without being ticked.
void ShowFolder(CVelmoraDataFoundDialog& page, const QString& name) {
  const QModelIndex root = page.TreeModel()->index(0, 0);
  ClickPart(page.Tree(), test::ChildNamed(page.TreeModel(), root, name),
            QStyle::SE_ItemViewItemText);
}

void ClickHeader(CVelmoraDataFoundDialog& page, int column) {
  QHeaderView* header = page.List()->header();
  // Brings the column into view first, as the list is narrower than its columns. This needs at
  // least one listed row: in an empty list the index is invalid and nothing scrolls.
  page.List()->scrollTo(page.ListModel()->index(0, column));
  // The position is read after the scroll, which moves the sections. Ten pixels in from the left
  // edge keep clear of the border, where a press would resize the column instead of sorting by it.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

QStringList ListedNames(CVelmoraDataFoundDialog& page) {
  QStringList names;
  for (int row = 0; row < page.ListModel()->rowCount(); ++row) {
    names << page.ListModel()->index(row, 0).data().toString();
  }
  return names;
}

QModelIndex Row(CVelmoraDataFoundDialog& page, const QString& name) {
  return test::ChildNamed(page.ListModel(), {}, name);
}

// Looks only at the folder now listed. A page starts on the root, so a hit in Beta is seen here
// only if Find has also switched the list to that folder.
QString Highlighted(CVelmoraDataFoundDialog& page) {
  for (int row = 0; row < page.ListModel()->rowCount(); ++row) {
    if (page.ListModel()->index(row, 0).data(kLastFoundRole).toBool()) {
      return page.ListModel()->index(row, 0).data().toString();
    }
  }
  return {};
}

QString LabelText(QWidget* page, const char* name) {
  return page->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Opens Find with Ctrl+F and hands the dialog to `act` once it is up.
void RunFind(CVelmoraDataFoundDialog& page, std::function<void(CFindDialog*)> act) {
  // The callback is set up before the key is sent, because the modal dialog holds the key click
  // until it closes. So `act` has to end the dialog, by Search Now or by reject; the caller can
  // check the result as soon as RunFind returns.
  test::AnswerNextModal(
      [act = std::move(act)](QWidget* modal) {
        auto* dialog = qobject_cast<CFindDialog*>(modal);
        // A failed QVERIFY returns from the function around it, here only this lambda: the test is
        // marked as failed but its caller runs on.
        QVERIFY(dialog);
        act(dialog);
      },
      &page);
  page.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&page));
  QTest::keyClick(&page, Qt::Key_F, Qt::ControlModifier);
}

template <class Widget>
Widget* Child(QWidget* parent, const char* name) {
  auto* widget = parent->findChild<Widget*>(QString::fromLatin1(name));
  // The warning puts the name of the missing widget in the log before the caller goes on to use
  // the null pointer.
  if (!widget) qWarning("no %s", name);
  return widget;
}

// Takes the file URLs that the program asks the desktop to open and does nothing with them, so the
// test starts no file manager.
class UrlSink : public QObject {
  Q_OBJECT
 public slots:
  // Has to be a slot, since setUrlHandler finds it by its name.
  void Open(const QUrl&) {}
};

}  // namespace

// The tests share one Recovery. Each builds its own tree in it, and cleanup runs after every test
// function and every data row.
class FoundPageList : public QObject {
  Q_OBJECT

  Recovery recovery;

 private slots:
  void cleanup() {
    CloseVolume(recovery);
    recovery.Tree.Find = FindState{};  // the criteria outlive a tree: each test starts afresh
  }

  void modifiedColumnShowsTheTimeOfDay();
  void sortHoldsForEveryFolder_data();
  void sortHoldsForEveryFolder();
  void findWithoutANameSearchesEveryName_data();
  void findWithoutANameSearchesEveryName();
  void findBringsBackTheLastCriteria();
  void firstTickAfterASaveTicksTheRoot();
};

void FoundPageList::modifiedColumnShowsTheTimeOfDay() {
  MakeTree(recovery);
  CVelmoraDataFoundDialog page(recovery);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  // Checking two neighbouring headings catches a column that has slipped by one place.
  QCOMPARE(page.ListModel()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Modified"));
  QCOMPARE(page.ListModel()->headerData(4, Qt::Horizontal).toString(), UiString(301));
  // A hidden section would report a size of 0.
  QVERIFY(page.List()->header()->sectionSize(5) > 0);
  ShowFolder(page, QStringLiteral("Beta"));
  const QModelIndex z = Row(page, QStringLiteral("z.bin"));
  // The cell stops at the minutes, and the tool tip below adds the weekday and the seconds. Both
  // keep to UTC, so the result does not depend on the time zone of the machine.
  QCOMPARE(z.siblingAtColumn(5).data().toString(), QStringLiteral("03-17-2024 14:05"));
  QCOMPARE(z.siblingAtColumn(5).data(Qt::ToolTipRole).toString(),
           QStringLiteral("Sunday, March 17, 2024 14:05:09 UTC"));
  // Columns 2 and 3 hold DOS dates, so neither the cell nor the tool tip has a time to show.
  QCOMPARE(z.siblingAtColumn(3).data().toString(), QStringLiteral("03-17-2024"));
  QCOMPARE(z.siblingAtColumn(3).data(Qt::ToolTipRole).toString(),
           QStringLiteral("Sunday, March 17, 2024"));
  QCOMPARE(z.siblingAtColumn(2).data(Qt::ToolTipRole).toString(),
           QStringLiteral("Sunday, March 17, 2024"));
  // The name's tool tip still invites a preview; an unknown time is an empty cell.
  QCOMPARE(z.data(Qt::ToolTipRole).toString(), UiString(250));
  const QModelIndex x = Row(page, QStringLiteral("x.bin"));
  QCOMPARE(x.siblingAtColumn(5).data().toString(), QString());
  // The time is 08:30:45: the seconds are cut off, not rounded up to 08:31.
  QCOMPARE(Row(page, QStringLiteral("big.dat")).siblingAtColumn(5).data().toString(),
           QStringLiteral("01-02-2025 08:30"));
  // The list is narrower than its columns: the user scrolls to the last one.
  page.List()->scrollTo(z.siblingAtColumn(5));
  test::SaveScreenshot(&page, QStringLiteral("found_data_modified_column"));
}

void FoundPageList::sortHoldsForEveryFolder_data() {
  QTest::addColumn<int>("column");
  // One click on a heading sorts upwards and a second one turns the order round, so each "down"
  // row is the exact reverse of the "up" row before it.
  QTest::addColumn<int>("clicks");
  QTest::addColumn<QStringList>("alpha");
  QTest::addColumn<QStringList>("beta");
  const auto names = [](const char* text) {
    // Splitting at spaces works because no file name in the tree contains one.
    return QString::fromLatin1(text).split(QLatin1Char(' '));
  };
  QTest::newRow("name, up") << 0 << 1 << names("A.txt b.txt c.txt")
                            << names("big.dat x.bin y.bin z.bin");
  QTest::newRow("name, down") << 0 << 2 << names("c.txt b.txt A.txt")
                              << names("z.bin y.bin x.bin big.dat");
  // Beta's sizes are 5, 20, 50 and 5000 and have to compare as numbers; as text, 20 would come
  // before 5 and put x.bin first.
  QTest::newRow("size, up") << 1 << 1 << names("A.txt c.txt b.txt")
                            << names("z.bin x.bin y.bin big.dat");
  QTest::newRow("size, down") << 1 << 2 << names("b.txt c.txt A.txt")
                              << names("big.dat y.bin x.bin z.bin");
  // The order follows the time itself. Sorting the cells as text, month first, would give Alpha
  // backwards: 01-02-2025, 03-17-2024, 12-31-2023. The unknown time of x.bin counts as the
  // earliest.
  QTest::newRow("modified, up") << 5 << 1 << names("c.txt A.txt b.txt")
                                << names("x.bin y.bin z.bin big.dat");
  QTest::newRow("modified, down") << 5 << 2 << names("b.txt A.txt c.txt")
                                  << names("big.dat z.bin y.bin x.bin");
}

void FoundPageList::sortHoldsForEveryFolder() {
  QFETCH(int, column);
  QFETCH(int, clicks);
  QFETCH(QStringList, alpha);
  QFETCH(QStringList, beta);
  MakeTree(recovery);
  CVelmoraDataFoundDialog page(recovery);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  // The headings are clicked while Alpha is listed, so Beta can only get its order from a sort
  // that the page carries over.
  ShowFolder(page, QStringLiteral("Alpha"));
  for (int k = 0; k < clicks; ++k) ClickHeader(page, column);
  QCOMPARE(ListedNames(page), alpha);
  const Qt::SortOrder order = clicks == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
  // Another folder, and back: each comes in the chosen order, under the same arrow.
  ShowFolder(page, QStringLiteral("Beta"));
  // No heading was clicked since the switch to Beta.
  QCOMPARE(ListedNames(page), beta);
  QCOMPARE(page.List()->header()->sortIndicatorSection(), column);
  QCOMPARE(page.List()->header()->sortIndicatorOrder(), order);
  ShowFolder(page, QStringLiteral("Alpha"));
  QCOMPARE(ListedNames(page), alpha);
  QCOMPARE(page.List()->header()->sortIndicatorSection(), column);
}

void FoundPageList::findWithoutANameSearchesEveryName_data() {
  QTest::addColumn<bool>("size");
  QTest::addColumn<bool>("date");
  QTest::addColumn<QString>("found");  // empty: Search Now stays disabled
  // big.dat has 5000 bytes; the next largest file, b.txt, has 300 and stays under 1 KB.
  QTest::newRow("at least 1 KB") << true << false << QStringLiteral("big.dat");
  // big.dat was created on June 1, the first day of the range, so the range has to include its
  // start.
  QTest::newRow("created in June 2022") << false << true << QStringLiteral("big.dat");
  QTest::newRow("neither") << false << false << QString();
}

void FoundPageList::findWithoutANameSearchesEveryName() {
  QFETCH(bool, size);
  QFETCH(bool, date);
  QFETCH(QString, found);
  MakeTree(recovery);
  CVelmoraDataFoundDialog page(recovery);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  // Starts as true, so the "neither" row fails if the dialog never comes up.
  bool searchNowEnabled = true;
  RunFind(page, [&](CFindDialog* dialog) {
    // The size and date controls belong to the options part, which is folded away when the dialog
    // opens for the first time.
    QTest::mouseClick(Child<QPushButton>(dialog, "options"), Qt::LeftButton);
    if (size) {
      QTest::mouseClick(Child<QCheckBox>(dialog, "sizeOn"), Qt::LeftButton);
      auto* mode = Child<QComboBox>(dialog, "sizeMode");
      mode->setCurrentIndex(mode->findText(QStringLiteral("At least")));
      QLineEdit* kb = Child<QLineEdit>(dialog, "size");
      // Selects the number already there, so the typed digit replaces it instead of being added to
      // it.
      kb->selectAll();
      QTest::keyClicks(kb, QStringLiteral("1"));
    }
    if (date) {
      QTest::mouseClick(Child<QCheckBox>(dialog, "dateOn"), Qt::LeftButton);
      auto* kind = Child<QComboBox>(dialog, "dateKind");
      kind->setCurrentIndex(kind->findText(QStringLiteral("Creation Date")));
      Child<QDateEdit>(dialog, "from")->setDate(QDate(2022, 6, 1));
      Child<QDateEdit>(dialog, "to")->setDate(QDate(2022, 6, 30));
    }
    auto* searchNow = Child<QPushButton>(dialog, "searchNow");
    // Read before the click, which ends the dialog.
    searchNowEnabled = searchNow->isEnabled();
    if (searchNowEnabled) {
      QTest::mouseClick(searchNow, Qt::LeftButton);
    } else {
      // With Search Now disabled something else has to close the dialog, or the Ctrl+F in RunFind
      // would never return.
      dialog->reject();
    }
  });
  QCOMPARE(searchNowEnabled, !found.isEmpty());
  QCOMPARE(Highlighted(page), found);
  // Find Next becomes available only after a search that found something.
  QCOMPARE(page.FindNextButton()->isEnabled(), !found.isEmpty());
}

void FoundPageList::findBringsBackTheLastCriteria() {
  MakeTree(recovery);
  {
    // The block destroys this page before the next one opens, so whatever comes back later was
    // kept in the recovery's tree and not in the page.
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The defaults the first time.
    RunFind(page, [](CFindDialog* dialog) {
      QCOMPARE(Child<QLineEdit>(dialog, "pattern")->text(), QString());
      QCOMPARE(dialog->size(), CFindDialog::kCollapsed);
      QTest::keyClicks(Child<QLineEdit>(dialog, "pattern"), QStringLiteral("*.bin"));
      QTest::mouseClick(Child<QPushButton>(dialog, "options"), Qt::LeftButton);
      QTest::mouseClick(Child<QCheckBox>(dialog, "matchCase"), Qt::LeftButton);
      QTest::mouseClick(Child<QCheckBox>(dialog, "sizeOn"), Qt::LeftButton);
      QLineEdit* kb = Child<QLineEdit>(dialog, "size");
      kb->selectAll();
      // The size mode is left alone; the check further down expects its default, "At most".
      QTest::keyClicks(kb, QStringLiteral("30"));
      QTest::mouseClick(Child<QCheckBox>(dialog, "dateOn"), Qt::LeftButton);
      auto* kind = Child<QComboBox>(dialog, "dateKind");
      kind->setCurrentIndex(kind->findText(QStringLiteral("Creation Date")));
      Child<QDateEdit>(dialog, "from")->setDate(QDate(2024, 3, 1));
      Child<QDateEdit>(dialog, "to")->setDate(QDate(2024, 3, 31));
      QTest::mouseClick(Child<QPushButton>(dialog, "searchNow"), Qt::LeftButton);
    });
    // All three .bin files meet the criteria: each is far below 30 KB and was created on
    // 2024-03-17. z.bin wins because it comes first in Beta.
    QCOMPARE(Highlighted(page), QStringLiteral("z.bin"));
  }
  // Expects "*.bin" and the options set above to be remembered, and leaves them so, which is why
  // it can run twice.
  const auto expectRemembered = [this](const char* where) {
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    RunFind(page, [where](CFindDialog* dialog) {
      auto* pattern = Child<QLineEdit>(dialog, "pattern");
      // `where` tells in the log which of the two calls failed.
      QVERIFY2(pattern->text() == QStringLiteral("*.bin"), where);
      // The whole pattern is selected, which is what lets the typing below replace it.
      QCOMPARE(pattern->selectedText(), QStringLiteral("*.bin"));
      QCOMPARE(dialog->size(), CFindDialog::kExpanded);
      QVERIFY(Child<QCheckBox>(dialog, "matchCase")->isChecked());
      QVERIFY(Child<QCheckBox>(dialog, "sizeOn")->isChecked());
      QCOMPARE(Child<QComboBox>(dialog, "sizeMode")->currentText(), QStringLiteral("At most"));
      QCOMPARE(Child<QLineEdit>(dialog, "size")->text(), QStringLiteral("30"));
      // Restoring the tick has to enable the field that goes with it, as a click on the box would.
      QVERIFY(Child<QLineEdit>(dialog, "size")->isEnabled());
      QVERIFY(Child<QCheckBox>(dialog, "dateOn")->isChecked());
      QCOMPARE(Child<QComboBox>(dialog, "dateKind")->currentText(),
               QStringLiteral("Creation Date"));
      QCOMPARE(Child<QDateEdit>(dialog, "from")->date(), QDate(2024, 3, 1));
      QCOMPARE(Child<QDateEdit>(dialog, "to")->date(), QDate(2024, 3, 31));
      // The remembered criteria are enough for a search, without any input.
      QVERIFY(Child<QPushButton>(dialog, "searchNow")->isEnabled());
      // Typing replaces the pattern brought back.
      QTest::keyClicks(pattern, QStringLiteral("y*"));
      QCOMPARE(pattern->text(), QStringLiteral("y*"));
      QTest::mouseClick(Child<QPushButton>(dialog, "searchNow"), Qt::LeftButton);
    });
    // y.bin is the only name starting with y; its 50 bytes and its creation date still meet the
    // remembered limits.
    QCOMPARE(Highlighted(page), QStringLiteral("y.bin"));
    // Put the first pattern back for the next page.
    RunFind(page, [](CFindDialog* dialog) {
      // Without this step "y*" would be the last pattern, and the next call would fail on its
      // first check.
      QLineEdit* pattern = Child<QLineEdit>(dialog, "pattern");
      pattern->selectAll();
      QTest::keyClicks(pattern, QStringLiteral("*.bin"));
      QTest::mouseClick(Child<QPushButton>(dialog, "searchNow"), Qt::LeftButton);
    });
  };
  // A new found-data page over the same tree, as after a save.
  expectRemembered("a new page");
  // A new tree of the same run, as after Back and another scan.
  MakeTree(recovery);
  // The tree was rebuilt in the same Recovery and cleanup has not run in between, so the criteria
  // have to survive the new root.
  expectRemembered("a new tree");
}

void FoundPageList::firstTickAfterASaveTicksTheRoot() {
  UrlSink urls;
  // The handler points to a local object, so it is removed again below before that object goes
  // away.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "Open");
  const OpenResult opened =
      OpenLogicalDrive(recovery, test::FixturePath(QStringLiteral("found.img")).toStdString());
  QVERIFY(opened.Ok());
  {
    SilentPage silent;
    // ScanJob is called directly on this thread, so the flag that marks a running worker is raised
    // and lowered by hand around it.
    silent.WorkerActive = 1;
    ScanJob(recovery, 1, silent);
    silent.WorkerActive = 0;
  }
  QVERIFY(recovery.Tree.RootItem != nullptr);
  // Ticks everything before the save, so that a mark left over on the root would show up
  // afterwards.
  SetCheckMark(recovery.Tree.RootItem, 1);
  // The mark was set directly on the tree and not through a page, so the totals have to be counted
  // again.
  RecountSelection(recovery.Tree);
  QTemporaryDir destination;
  SaveSettings settings;
  settings.DestinationDrive = destination.path().toStdString();
  settings.DestinationText = settings.DestinationDrive;

  CRecoveryWizard wizard(recovery);
  // Starts the wizard at the save itself, with the scan and the selection already done above.
  wizard.ShowProcessingPage(MODE_SAVE, SaveRun(settings));
  // This and the callback below are set up before RunWizard, since the save, its message and the
  // next page all run inside that call.
  test::AnswerNextMessageBox(
      [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton); });
  bool saveEnabled = false;
  QString selectedFiles;
  QString selectedBefore;
  test::LeaveNextFoundPage([&](QWidget* widget) {
    auto* page = qobject_cast<CVelmoraDataFoundDialog*>(widget);
    QVERIFY(page);
    // The labels are copied while the page exists; the comparisons come after the wizard has
    // ended.
    selectedBefore = LabelText(page, "selectedFiles");
    // A single click on the check box of the root. Had the root kept its mark from before the
    // save, this click would clear it instead.
    ClickPart(page->Tree(), page->TreeModel()->index(0, 0), QStyle::SE_ItemViewItemCheckIndicator);
    saveEnabled = page->SaveButton()->isEnabled();
    selectedFiles = LabelText(page, "selectedFiles");
  });
  QVERIFY(test::RunWizard(wizard));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  QCOMPARE(selectedBefore, QStringLiteral("Selected File(s)      : [0]"));
  // The count goes from 0 to 10 with that one click, so it ticked every file under the root.
  QCOMPARE(selectedFiles, QStringLiteral("Selected File(s)      : [10]"));
  QVERIFY(saveEnabled);
}

QTEST_MAIN(FoundPageList)
#include "test_found_page_list.moc"
