// The found-data page as a user drives it: ticks in the tree and the list with their counts and
// check images, sorting, Find and Find Next, the character and picture previews.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "found_tree_support.h"
#include "gui_test_support.h"
#include "item_view_support.h"
#include "output/preview_buffer.h"
#include "processing_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/byte_preview.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "ui/find_dialog.h"
#include "ui/found_models.h"
#include "ui/hex_view.h"
#include "ui/hover_button.h"
#include "ui/image_view_window.h"
#include "ui/main_frame.h"
#include "ui/recovery_wizard.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/find_search.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/tree_walk.h"
#include "wizard_support.h"
#include "worker/worker_page.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// The name must be the object name of a label on the page, since the result of findChild is used
// directly.
QString LabelText(QWidget* page, const char* name) {
  return page->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// In the tree 1 is unticked, 2 partly ticked and 3 fully ticked; a ticked row in the list reports
// 4. An invalid index gives 0, which no test expects, so a row that was not found makes the
// comparison fail.
int StateOf(const QModelIndex& index) { return index.data(kStateIndexRole).toInt(); }

using test::ChildNamed;
using test::OptionFor;

// Asks the style where the check box lies, with the option built for this row, and clicks its
// centre. The rectangle is in viewport coordinates, so the row is scrolled into view first or the
// click would miss it. The click also makes the row current, which in the tree lists that folder.
void ClickCheck(QAbstractItemView* view, const QModelIndex& index) {
  view->scrollTo(index);
  const QStyleOptionViewItem option = OptionFor(view, index);
  const QRect box =
      view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

// Aims at the text and so leaves the tick alone. In the tree this is how the tests list a folder.
void ClickName(QAbstractItemView* view, const QModelIndex& index) {
  view->scrollTo(index);
  const QStyleOptionViewItem option = OptionFor(view, index);
  const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, text.center());
}

// The part decides what the double click means: on a folder row in the list the icon opens the
// folder and the text does not, while a file's text opens its preview.
void DoubleClick(QAbstractItemView* view, const QModelIndex& index, QStyle::SubElement part) {
  view->scrollTo(index);
  const QStyleOptionViewItem option = OptionFor(view, index);
  const QRect area = view->style()->subElementRect(part, &option, view);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, area.center());
}

// Gives an invalid index when the folder listed at the moment has no such row. Tests call it again
// after each change of folder instead of keeping an index, because the list is refilled then.
QModelIndex ListRow(QAbstractItemModel* model, const QString& name) {
  return ChildNamed(model, {}, name);
}

// The check image the view paints at the row's check box, as an index of the strip.
int PaintedCheckImage(QAbstractItemView* view, const QModelIndex& index) {
  // Works by drawing each candidate image the way the view should and comparing it with a grab of
  // the check box. The result therefore covers the painting itself and not just the state the
  // model reports.
  const QStyleOptionViewItem option = OptionFor(view, index);
  const QRect box =
      view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
  const QImage shown = view->viewport()->grab(box).toImage();
  for (int image : {1, 2, 3}) {
    // The expected image starts transparent, so pixels that the check image leaves uncovered have
    // an alpha below 255 and are skipped below. The row's background and band colour then do not
    // matter.
    QImage expected(box.size(), QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    // Half of 13, rounded down, is 6, so this centres the image: in a box 20 wide it starts at 10
    // - 6 = 4. The offset has to match the view's own placement to the pixel, or no image is
    // recognised.
    painter.drawPixmap(QRect(QPoint(box.width() / 2 - 6, box.height() / 2 - 6), QSize(13, 13)),
                       CheckImage(image));
    // The painter has to finish before the pixels of its image are read.
    painter.end();
    // Compare the pixels of the box itself, where the image is opaque.
    bool same = true;
    for (int y = 0; y < expected.height() && same; ++y) {
      for (int x = 0; x < expected.width() && same; ++x) {
        const QRgb e = expected.pixel(x, y);
        if (qAlpha(e) == 255 && shown.pixel(x, y) != e) same = false;
      }
    }
    if (same) return image;
  }
  // None of the three images fits. This differs from all valid indexes, so a comparison in a test
  // fails and shows it.
  return -1;
}

}  // namespace

// Each test makes its own Recovery, either from a scanned fixture image or from a small tree built
// by hand, and drives a new page with real mouse and key events. What the tests do share is the
// process environment, so those that set TMPDIR unset it again at their end.
class DataFoundPageTest : public QObject {
  Q_OBJECT

 private slots:

  void ModelsPassTheModelTester() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    // The page works on the recovery by reference, so the recovery is declared first and outlives
    // it. The other tests keep the same order.
    CVelmoraDataFoundDialog page(recovery);
    // The testers are attached before the page is shown, so they see the signals of each later
    // step. In QtTest mode a broken model rule counts as a failure of this test.
    QAbstractItemModelTester treeTester(page.TreeModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester listTester(page.ListModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QModelIndex root = page.TreeModel()->index(0, 0);
    QCOMPARE(root.data().toString(), UiString(184));
    QCOMPARE(page.TreeModel()->rowCount(root), 3);
    // The steps from here on change the models in different ways: ticks change data, a click on a
    // folder refills the list, and a click on the header reorders it. The testers check the
    // signals of each.
    ClickCheck(page.Tree(), root);
    ClickName(page.Tree(), ChildNamed(page.TreeModel(), root, QStringLiteral("Pictures")));
    QCOMPARE(page.ListModel()->rowCount(), 4);
    page.List()->header()->setSortIndicatorShown(true);
    // The click lands 20 pixels inside the section, clear of its border, where a press would start
    // resizing the column instead of sorting.
    QTest::mouseClick(page.List()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(page.List()->header()->sectionViewportPosition(1) + 20, 5));
    // Ticking after the sort checks that the changed index still belongs to the row the list now
    // shows there.
    ClickCheck(page.List(), page.ListModel()->index(0, 0));
  }

  void ListShowsColumnsIconsAndTotals() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // At least the default size; wider for the list's columns where the screen has the room.
    QVERIFY(page.width() >= 650 && page.height() >= 500);
    QCOMPARE(page.windowTitle(), UiString(150));
    // The fixture holds ten deleted files. Their sizes add up to 18132 bytes, and 18132 / 1024 =
    // 17.707, which the total further down shows as 17.71 KB.
    QCOMPARE(LabelText(&page, "totalFiles"), QStringLiteral("Total File(s)      : [10]"));
    QCOMPARE(LabelText(&page, "totalFolders"), QStringLiteral("Total Folder(s) : [4]"));
    QCOMPARE(LabelText(&page, "selectedFiles"), QStringLiteral("Selected File(s)      : [0]"));
    QCOMPARE(LabelText(&page, "selectedData"), QStringLiteral("Selected Data        : [0.00 KB]"));
    // 10528 + 1155 + 3000 + 1500 + 20 + 64 + 65 + 900 + 200 + 700 bytes, deleted files only
    QCOMPARE(LabelText(&page, "totalData"), QStringLiteral("Total Data        : [17.71 KB]"));
    // With nothing ticked there is nothing to save, and with no search made there is no next
    // match, so both buttons start disabled.
    QVERIFY(!page.SaveButton()->isEnabled());
    QVERIFY(!page.FindNextButton()->isEnabled());
    QVERIFY(page.FindNextButton()->x() > page.findChild<QWidget*>(QStringLiteral("find"))->x());

    // Each column as wide as its header and the texts it shows in this language.
    const QStringList cut = test::ColumnProblems(page.List());
    // The columns that are too narrow are joined into the failure message, so a failing run names
    // them.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    // The column order matters beyond the headers: the tests reach a row's size through column 1,
    // its dates through 2 and 3 and its condition through 4.
    QCOMPARE(page.ListModel()->headerData(0, Qt::Horizontal).toString(), UiString(172));
    QCOMPARE(page.ListModel()->headerData(1, Qt::Horizontal).toString(), UiString(173));
    QCOMPARE(page.ListModel()->headerData(2, Qt::Horizontal).toString(), UiString(174));
    QCOMPARE(page.ListModel()->headerData(3, Qt::Horizontal).toString(), UiString(200));
    QCOMPARE(page.ListModel()->headerData(4, Qt::Horizontal).toString(), UiString(301));

    const QModelIndex root = page.TreeModel()->index(0, 0);
    ClickName(page.Tree(), ChildNamed(page.TreeModel(), root, QStringLiteral("Pictures")));
    const QModelIndex lake = ListRow(page.ListModel(), QStringLiteral("Lake.jpg"));
    QVERIFY(lake.isValid());
    // The size column shows plain bytes, unlike the totals, which are scaled to KB or MB.
    QCOMPARE(lake.siblingAtColumn(1).data().toString(), QStringLiteral("1155"));
    // Nothing was written over the deleted file: intact, and the tool tip says what that means.
    QCOMPARE(lake.siblingAtColumn(4).data().toString(), UiString(302));
    QCOMPARE(lake.siblingAtColumn(4).data(Qt::ToolTipRole).toString(), UiString(307));
    // Both dates are written month first: the 17th of March 2024 is 03-17-2024.
    QCOMPARE(lake.siblingAtColumn(2).data().toString(), QStringLiteral("03-17-2024"));
    QCOMPARE(lake.siblingAtColumn(3).data().toString(), QStringLiteral("03-17-2024"));
    QCOMPARE(lake.data(Qt::ToolTipRole).toString(), UiString(250));
    // QIcon has no comparison of its own, so both icons are rendered at the same size and the
    // images are compared.
    QVERIFY(lake.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage() ==
            ItemIcon(ICON_DELETED_FILE).pixmap(16).toImage());
    // The list holds the contents of the folder, not the folder itself.
    const QModelIndex pictures = ListRow(page.ListModel(), QStringLiteral("Pictures"));
    QVERIFY(!pictures.isValid());
  }

  void TicksFollowTheRulesWithCountsAndImages() {
    Recovery recovery;
    test::NewRoot(recovery);
    RecoveredItem* a = test::AddItem(recovery, recovery.Tree.RootItem, u"A", true);
    // The sizes are picked for the unit change. File a1 alone is 1536 / 1024 = 1.50 KB. With a2
    // the sum is 1048575, one byte short of 1 MB: it stays in KB and rounds to 1024.00 KB. The
    // single byte of b1 then makes it 1048576, shown as 1.00 MB.
    test::AddItem(recovery, a, u"a1", false, 1536);
    test::AddItem(recovery, a, u"a2", false, 1048575 - 1536);
    RecoveredItem* b = test::AddItem(recovery, recovery.Tree.RootItem, u"B", true);
    test::AddItem(recovery, b, u"b1", false, 1);
    CVelmoraDataFoundDialog page(recovery);
    QAbstractItemModelTester treeTester(page.TreeModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    FolderTreeModel* tree = page.TreeModel();
    FolderListModel* list = page.ListModel();
    const QModelIndex root = tree->index(0, 0);
    const QModelIndex treeA = ChildNamed(tree, root, QStringLiteral("A"));
    const QModelIndex treeB = ChildNamed(tree, root, QStringLiteral("B"));
    // Reads root, A and B in that order on each call. The three tree indexes can be kept through
    // the whole test because ticking does not add, remove or move folders.
    const auto states = [&] { return QList<int>{StateOf(root), StateOf(treeA), StateOf(treeB)}; };

    ClickName(page.Tree(), treeA);
    QCOMPARE(list->rowCount(), 2);
    ClickCheck(page.List(), ListRow(list, QStringLiteral("a1")));
    // One of A's two files is ticked, so A is partial, and so is the root above it. B has no
    // ticked file and stays clear.
    QCOMPARE(states(), (QList<int>{2, 2, 1}));
    QCOMPARE(StateOf(ListRow(list, QStringLiteral("a1"))), 4);
    // State 4 of a ticked row is painted with image 3, so states and image indexes must not be
    // taken for the same numbers.
    QCOMPARE(PaintedCheckImage(page.List(), ListRow(list, QStringLiteral("a1"))), 3);
    QCOMPARE(PaintedCheckImage(page.List(), ListRow(list, QStringLiteral("a2"))), 1);
    QCOMPARE(PaintedCheckImage(page.Tree(), treeA), 2);
    QCOMPARE(LabelText(&page, "selectedFiles"), QStringLiteral("Selected File(s)      : [1]"));
    // Partly ticked folders count as selected: the two are A and the root.
    QCOMPARE(LabelText(&page, "selectedFolders"), QStringLiteral("Selected Folder(s) : [2]"));
    QCOMPARE(LabelText(&page, "selectedData"), QStringLiteral("Selected Data        : [1.50 KB]"));
    QVERIFY(page.SaveButton()->isEnabled());

    ClickCheck(page.List(), ListRow(list, QStringLiteral("a2")));
    // A is now complete, but the root stays partial as long as b1 is not ticked.
    QCOMPARE(states(), (QList<int>{2, 3, 1}));
    QCOMPARE(PaintedCheckImage(page.Tree(), treeA), 3);
    QCOMPARE(LabelText(&page, "selectedData"),
             QStringLiteral("Selected Data        : [1024.00 KB]"));

    // Files can be ticked in the list only while their folder is shown, so B is listed first.
    ClickName(page.Tree(), treeB);
    ClickCheck(page.List(), ListRow(list, QStringLiteral("b1")));
    // The last missing file completes B, and with both its folders complete the root becomes full
    // as well.
    QCOMPARE(states(), (QList<int>{3, 3, 3}));
    QCOMPARE(PaintedCheckImage(page.Tree(), root), 3);
    QCOMPARE(LabelText(&page, "selectedData"), QStringLiteral("Selected Data        : [1.00 MB]"));
    QCOMPARE(LabelText(&page, "selectedFolders"), QStringLiteral("Selected Folder(s) : [3]"));

    ClickName(page.Tree(), treeA);
    ClickCheck(page.List(), ListRow(list, QStringLiteral("a2")));
    // Taking one file away lowers A from full to partial and the root with it, while B on the
    // other branch keeps its full tick.
    QCOMPARE(states(), (QList<int>{2, 2, 3}));
    QCOMPARE(PaintedCheckImage(page.Tree(), root), 2);

    // Unticking the last ticked files clears the folders and the root.
    ClickCheck(page.List(), ListRow(list, QStringLiteral("a1")));
    // A is clear, yet the root stays partial because b1 in B is still ticked. It clears only with
    // that file, two steps further down.
    QCOMPARE(states(), (QList<int>{2, 1, 3}));
    ClickName(page.Tree(), treeB);
    ClickCheck(page.List(), ListRow(list, QStringLiteral("b1")));
    QCOMPARE(states(), (QList<int>{1, 1, 1}));
    // The mark in the recovery tree is checked as well as the states shown, since the models could
    // otherwise hide a stale mark on the item.
    QCOMPARE(recovery.Tree.RootItem->CheckMark, 0);
    QCOMPARE(LabelText(&page, "selectedFiles"), QStringLiteral("Selected File(s)      : [0]"));
    QVERIFY(!page.SaveButton()->isEnabled());

    // The root's check box ticks everything; Space on the selected root does nothing.
    ClickCheck(page.Tree(), root);
    QCOMPARE(states(), (QList<int>{3, 3, 3}));
    QCOMPARE(LabelText(&page, "selectedFiles"), QStringLiteral("Selected File(s)      : [3]"));
    // The click on the check box made the root current too, and its two rows are A and B.
    QCOMPARE(page.Tree()->currentIndex(), root);
    QCOMPARE(list->rowCount(), 2);  // the click also listed the root
    page.Tree()->setFocus();
    QTest::keyClick(page.Tree(), Qt::Key_Space);
    // The keys leave the full tick on the root untouched, although Space toggles the other
    // folders.
    QCOMPARE(states(), (QList<int>{3, 3, 3}));
    // Space on another selected folder unticks it with its subtree.
    page.Tree()->setCurrentIndex(treeB);
    QTest::keyClick(page.Tree(), Qt::Key_Space);
    QCOMPARE(states(), (QList<int>{2, 3, 1}));
    // The first child of B is b1: unticking the folder went down into its items and did not just
    // change the folder's own mark.
    QCOMPARE(b->FirstChild->CheckMark, 0);
    QCOMPARE(LabelText(&page, "selectedFiles"), QStringLiteral("Selected File(s)      : [2]"));
    // Moving onto B listed it, as a click does; back on the root, its rows follow their items.
    QCOMPARE(StateOf(ListRow(list, QStringLiteral("b1"))), 1);
    page.Tree()->setCurrentIndex(root);
    // The same ticked folder reports different states in the two views: A is 4 in the list and 3
    // in the tree. An unticked one is 1 in both.
    QCOMPARE(StateOf(ListRow(list, QStringLiteral("B"))), 1);
    QCOMPARE(StateOf(ListRow(list, QStringLiteral("A"))), 4);

    // Space in the list ticks the selected row; the context menu offers the other way back.
    page.List()->setFocus();
    // The current row is set from code so that the tick can come only from the key press that
    // follows.
    page.List()->setCurrentIndex(ListRow(list, QStringLiteral("B")));
    QTest::keyClick(page.List(), Qt::Key_Space);
    QCOMPARE(states(), (QList<int>{3, 3, 3}));
    // The menu runs its own event loop, and sendEvent below does not return until it is closed.
    // The timer therefore has to be started first; it fires inside that loop and operates the
    // menu.
    QTimer::singleShot(100, [] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      QCOMPARE(menu->actions().size(), 1);  // no "&Preview" for a folder
      QCOMPARE(menu->actions().first()->text(), QStringLiteral("&Deselect Item"));
      // Return triggers the active action, so one has to be made active before the key is sent.
      menu->setActiveAction(menu->actions().first());
      QTest::keyClick(menu, Qt::Key_Return);
    });
    // The event needs the same point twice: in viewport coordinates to find the row, and in global
    // ones to place the menu.
    const QRect rowB = page.List()->visualRect(ListRow(list, QStringLiteral("B")));
    QContextMenuEvent event(QContextMenuEvent::Mouse, rowB.center(),
                            page.List()->viewport()->mapToGlobal(rowB.center()));
    QApplication::sendEvent(page.List()->viewport(), &event);
    // sendEvent has returned, so the menu is closed and its action has run. B is clear again and
    // the root is back to partial.
    QCOMPARE(states(), (QList<int>{2, 3, 1}));
    // The menu key with no row selected opens nothing.
    page.List()->clearSelection();
    // A keyboard event goes to the list itself rather than to its viewport. With no row selected
    // no menu loop starts, so no timer is needed to close one.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          page.List()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(page.List(), &key);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    // A file's menu starts with "&Preview", with its image.
    ClickName(page.Tree(), treeB);
    // Started before the event is sent, for the same reason as with the folder's menu. Escape
    // closes the menu without choosing anything, and the states compared afterwards confirm that
    // no tick changed.
    QTimer::singleShot(100, [] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      QCOMPARE(menu->actions().size(), 2);
      QCOMPARE(menu->actions().first()->text(), QStringLiteral("&Preview"));
      QVERIFY(!menu->actions().first()->icon().isNull());
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    const QRect rowB1 = page.List()->visualRect(ListRow(list, QStringLiteral("b1")));
    QContextMenuEvent onFile(QContextMenuEvent::Mouse, rowB1.center(),
                             page.List()->viewport()->mapToGlobal(rowB1.center()));
    QApplication::sendEvent(page.List()->viewport(), &onFile);
    QCOMPARE(states(), (QList<int>{2, 3, 1}));
  }

  void SortingThenTickingInTheTreeKeepsEveryRowOnItsItem() {
    Recovery recovery;
    test::NewRoot(recovery);
    // The folder holds a file of 10 bytes but counts as size 0 in the list, so by size the rows
    // are Big (0), zeta.txt (5) and alpha.txt (500). That order differs from the order of
    // creation, which makes a failed sort visible.
    RecoveredItem* big = test::AddItem(recovery, recovery.Tree.RootItem, u"Big", true);
    test::AddItem(recovery, big, u"inside", false, 10);
    test::AddItem(recovery, recovery.Tree.RootItem, u"zeta.txt", false, 5);
    test::AddItem(recovery, recovery.Tree.RootItem, u"alpha.txt", false, 500);
    CVelmoraDataFoundDialog page(recovery);
    QAbstractItemModelTester listTester(page.ListModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QHeaderView* header = page.List()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 30, header->height() / 2));
    FolderListModel* list = page.ListModel();
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("Big"));  // size 0
    QCOMPARE(list->index(2, 0).data().toString(), QStringLiteral("alpha.txt"));
    // A second click on the same header reverses the order, and the largest file comes first.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 30, header->height() / 2));
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("alpha.txt"));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

    const QModelIndex treeBig =
        ChildNamed(page.TreeModel(), page.TreeModel()->index(0, 0), QStringLiteral("Big"));
    // Moving to Big replaces the root's rows in the list with the contents of Big. The tick is
    // thus made while the row of Big is not shown, and the list has to pick it up when the root is
    // listed again.
    page.Tree()->setFocus();
    page.Tree()->setCurrentIndex(treeBig);
    QTest::keyClick(page.Tree(), Qt::Key_Space);
    // Back on the root, listed in the same order, every row shows its own item's tick.
    page.Tree()->setCurrentIndex(page.TreeModel()->index(0, 0));
    // The sort outlives the change of folder: the refilled list is still in descending order of
    // size.
    QCOMPARE(list->index(0, 0).data().toString(), QStringLiteral("alpha.txt"));
    for (int row = 0; row < list->rowCount(); ++row) {
      // The model hands out the item's address as an integer. Comparing the state shown with the
      // mark of that very item catches a row whose text and tick come from different items after a
      // sort.
      const auto* item = reinterpret_cast<const RecoveredItem*>(
          list->index(row, 0).data(kItemRole).value<quintptr>());
      QCOMPARE(StateOf(list->index(row, 0)), item->CheckMark ? 4 : 1);
    }
    QCOMPARE(StateOf(ListRow(list, QStringLiteral("Big"))), 4);
    QCOMPARE(StateOf(ListRow(list, QStringLiteral("zeta.txt"))), 1);
  }

  void TickingFoldersWithoutFilesLeavesSaveDisabled() {
    Recovery recovery;
    test::NewRoot(recovery);
    RecoveredItem* empty = test::AddItem(recovery, recovery.Tree.RootItem, u"Empty", true);
    test::AddItem(recovery, empty, u"Inner", true);
    // The one file lies outside the folder that gets ticked. It keeps the total at 1048576 bytes,
    // 1.00 MB, while the selection holds no data.
    test::AddItem(recovery, recovery.Tree.RootItem, u"file.bin", false, 1048576);
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(LabelText(&page, "totalData"), QStringLiteral("Total Data        : [1.00 MB]"));
    ClickCheck(page.Tree(), ChildNamed(page.TreeModel(), page.TreeModel()->index(0, 0),
                                       QStringLiteral("Empty")));
    QCOMPARE(LabelText(&page, "selectedFolders"), QStringLiteral("Selected Folder(s) : [2]"));
    QCOMPARE(LabelText(&page, "selectedFiles"), QStringLiteral("Selected File(s)      : [0]"));
    // The button follows the count of selected files: two selected folders without a file in them
    // are not enough to enable it.
    QVERIFY(!page.SaveButton()->isEnabled());
  }

  void EnterListsTheSelectedFolderEscapeAndCloseDoNothing() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QModelIndex text =
        ChildNamed(page.TreeModel(), page.TreeModel()->index(0, 0), QStringLiteral("Text"));
    page.Tree()->setFocus();
    page.Tree()->setCurrentIndex(text);
    // Making the folder current has already listed it, so Return has nothing to change; the second
    // check makes sure that it does not empty or switch the list.
    QVERIFY(ListRow(page.ListModel(), QStringLiteral("Twenty bytes.txt")).isValid());
    QTest::keyClick(page.Tree(), Qt::Key_Return);
    QVERIFY(ListRow(page.ListModel(), QStringLiteral("Twenty bytes.txt")).isValid());
    // Escape would normally reject a QDialog and close() would hide it. The page ignores both, so
    // tests that end it call done() or click Back.
    QTest::keyClick(&page, Qt::Key_Escape);
    page.close();
    QVERIFY(page.isVisible());
    // A folder row opens by its icon only.
    ClickName(page.Tree(), page.TreeModel()->index(0, 0));
    DoubleClick(page.List(), ListRow(page.ListModel(), QStringLiteral("Notes")),
                QStyle::SE_ItemViewItemText);
    // The row of Notes is still in the list, which shows that the double click on its text did not
    // enter the folder.
    QVERIFY(ListRow(page.ListModel(), QStringLiteral("Notes")).isValid());
    DoubleClick(page.List(), ListRow(page.ListModel(), QStringLiteral("Notes")),
                QStyle::SE_ItemViewItemDecoration);
    QVERIFY(ListRow(page.ListModel(), QStringLiteral("Shopping list.txt")).isValid());
    // Opening a folder from the list moves the tree along, so the two views keep showing the same
    // place.
    QCOMPARE(page.Tree()->currentIndex().data().toString(), QStringLiteral("Notes"));
  }

  void FindAndFindNextWalkTheSeries() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // Runs one search the way a user does. The answer is queued first because the dialog is modal:
    // the key press that opens it returns only after the dialog has been closed.
    const auto find = [&](const QString& pattern) {
      test::AnswerNextModal(
          [pattern](QWidget* modal) {
            auto* dialog = qobject_cast<CFindDialog*>(modal);
            QVERIFY(dialog);
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("pattern")), pattern);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("searchNow")),
                              Qt::LeftButton);
          },
          &page);
      // A shortcut works only in the active window, so the page is activated and waited for before
      // the key is sent. The F3 presses below need the same.
      page.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&page));
      QTest::keyClick(&page, Qt::Key_F, Qt::ControlModifier);
    };
    // Looks only at the rows listed now and gives an empty text if none is marked. A match
    // therefore also proves that the page went to the folder that holds it.
    const auto highlighted = [&]() -> QString {
      for (int row = 0; row < page.ListModel()->rowCount(); ++row) {
        if (page.ListModel()->index(row, 0).data(kLastFoundRole).toBool()) {
          return page.ListModel()->index(row, 0).data().toString();
        }
      }
      return {};
    };

    // Every name starting with "note", in the order of a depth-first walk.
    std::vector<QString> expected;
    bool folderBeforeContents = false;
    // The expected names come from a walk over the recovery tree itself, independent of the page,
    // so the order of Find Next is compared with the order of the tree.
    WalkTree(recovery.Tree.RootItem, [&](const RecoveredItem* item, int) {
      if (MatchPattern(u"note*", item->Name, false)) {
        expected.push_back(QString::fromStdU16String(item->Name));
        // A matching folder with contents is the case where the order matters: it has to be found
        // before what lies inside it. The checks after the walk stop the test if the fixture no
        // longer has this case or does not have exactly three matches.
        if (item->IsFolder() && item->FirstChild) folderBeforeContents = true;
      }
      return true;
    });
    QVERIFY(folderBeforeContents);
    QCOMPARE(expected.size(), std::size_t{3});

    find(QStringLiteral("note*"));
    QCOMPARE(highlighted(), expected[0]);
    QVERIFY(page.FindNextButton()->isEnabled());
    test::SaveScreenshot(&page, QStringLiteral("found_data_find_highlight"));
    // Begins at 1 because Find itself has already marked match 0. Each F3 has to move the mark by
    // one match.
    for (std::size_t k = 1; k < expected.size(); ++k) {
      page.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&page));
      QTest::keyClick(&page, Qt::Key_F3);
      QCOMPARE(highlighted(), expected[k]);
      const QModelIndex row = ListRow(page.ListModel(), expected[k]);
      // The match must also be scrolled into view. A partly visible row is accepted, hence the
      // test for an intersection.
      QVERIFY(page.List()->viewport()->rect().intersects(page.List()->visualRect(row)));
    }
    QString message;
    // After the third match the next F3 opens a message box, so its answer is queued before the
    // key press. The text is kept in a local variable and compared once the box is closed.
    test::AnswerNextModal(
        [&message](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          QVERIFY(box);
          message = box->text();
          box->accept();
        },
        &page);
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QTest::keyClick(&page, Qt::Key_F3);
    QCOMPARE(message, QStringLiteral("Search item not found"));
    // The end of the series removes the mark and disables the button, so a further search has to
    // begin with a new Find.
    QVERIFY(!page.FindNextButton()->isEnabled());
    QCOMPARE(highlighted(), QString());

    // A new Find starts over; cancelling the dialog removes the highlight.
    find(QStringLiteral("NOTE*"));
    // The pattern in capitals finds the same first name, so letter case does not count in a Find
    // with the default options.
    QCOMPARE(highlighted(), expected[0]);
    // This time the dialog is opened with the button instead of the shortcut and then rejected,
    // which has to leave the page as if no search had been made.
    test::AnswerNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }, &page);
    QTest::mouseClick(page.findChild<CHoverButton*>(QStringLiteral("find")), Qt::LeftButton);
    QCOMPARE(highlighted(), QString());
    QVERIFY(!page.FindNextButton()->isEnabled());
  }

  void FindDialogSizesAndSizeChecks() {
    Recovery recovery;
    // The dialog works on the search settings inside the recovery tree. That is why the end of the
    // test reads the accepted values from there and not from the dialog.
    CFindDialog dialog(recovery.Tree.Find);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), CFindDialog::kCollapsed);
    QCOMPARE(dialog.windowTitle(), UiString(197));
    auto* searchNow = dialog.findChild<QPushButton*>(QStringLiteral("searchNow"));
    auto* options = dialog.findChild<QPushButton*>(QStringLiteral("options"));
    // Without a pattern there is nothing to search for; the button is enabled once one has been
    // typed, further down.
    QVERIFY(!searchNow->isEnabled());
    QCOMPARE(options->text(), QStringLiteral("Options>>"));
    test::SaveScreenshot(&dialog, QStringLiteral("find_collapsed"));
    QTest::mouseClick(options, Qt::LeftButton);
    QCOMPARE(dialog.size(), CFindDialog::kExpanded);
    QCOMPARE(options->text(), QStringLiteral("<<Options"));
    auto* size = dialog.findChild<QLineEdit*>(QStringLiteral("size"));
    // The field already holds its default of 1024 but takes no input until its check box is
    // ticked.
    QVERIFY(!size->isEnabled());
    QCOMPARE(size->text(), QStringLiteral("1024"));
    QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("sizeOn")), Qt::LeftButton);
    QVERIFY(size->isEnabled());
    test::SaveScreenshot(&dialog, QStringLiteral("find_expanded"));
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("pattern")),
                     QStringLiteral("*.txt"));
    QVERIFY(searchNow->isEnabled());

    struct Case {
      QString value;
      QString message;  // empty: accepted
    };
    // The limit is given in KB: 4194304 KB is 4 GB, and 4194305 is the first value beyond it. The
    // accepted value has to stay last, because it closes the dialog and nothing could be clicked
    // after that.
    const Case cases[] = {
        {QString(), QStringLiteral("Please provide file size in KB.")},
        {QStringLiteral("0"), QStringLiteral("Please provide file size in range 1 KB to 4 GB.")},
        {QStringLiteral("4194305"),
         QStringLiteral("Please provide file size in range 1 KB to 4 GB.")},
        {QStringLiteral("4194304"), QString()},
    };
    for (const Case& c : cases) {
      size->setText(c.value);
      QString shown;
      // An answer is queued only where a message is expected, as an accepted value opens no box
      // for it to answer.
      if (!c.message.isEmpty()) {
        test::AnswerNextModal(
            [&shown](QWidget* modal) {
              auto* box = qobject_cast<QMessageBox*>(modal);
              QVERIFY(box);
              shown = box->text();
              box->accept();
            },
            &dialog);
      }
      QTest::mouseClick(searchNow, Qt::LeftButton);
      QCOMPARE(shown, c.message);
      // A refused value leaves the dialog open for another try, and an accepted one closes it.
      QCOMPARE(dialog.isVisible(), !c.message.isEmpty());
    }
    // The size is stored in bytes: 4194304 * 1024 = 4294967296. This no longer fits in 32 bits, so
    // the field has to be a 64 bit one.
    QCOMPARE(recovery.Tree.Find.FindSizeLimit, std::uint64_t{4294967296});
    QVERIFY(recovery.Tree.Find.FindSizeOn);
    QCOMPARE(recovery.Tree.Find.FindPattern, std::u16string(u"*.txt"));
  }

  void CharacterPreviewShowsLinesOfThirtyTwoBytes() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ClickName(page.Tree(),
              ChildNamed(page.TreeModel(), page.TreeModel()->index(0, 0), QStringLiteral("Text")));
    // Opens a file by a double click on its name and returns the preview the page then has, or
    // null if there is none.
    const auto open = [&](const QString& name) -> CMainFrame* {
      DoubleClick(page.List(), ListRow(page.ListModel(), name), QStyle::SE_ItemViewItemText);
      return qobject_cast<CMainFrame*>(page.OpenPreview());
    };
    struct Case {
      QString name;
      std::uint64_t lines;
    };
    // A started line counts as a whole one: 20 bytes need one line, 64 fill exactly two, and 65
    // need a third for the last byte.
    for (const Case& c : {Case{QStringLiteral("Twenty bytes.txt"), 1},
                          Case{QStringLiteral("Sixty-four bytes.txt"), 2},
                          Case{QStringLiteral("Sixty-five bytes.txt"), 3}}) {
      CMainFrame* frame = open(c.name);
      QVERIFY2(frame, qPrintable(c.name));
      QCOMPARE(frame->windowTitle(), c.name);
      QVERIFY(QTest::qWaitForWindowExposed(frame));
      CHexView* view = frame->View();
      QCOMPARE(view->LineCount(), c.lines);
      // The span looks into the buffer of the view and may be used only until the frame is closed
      // at the end of the round.
      const std::span<const std::uint8_t> bytes = view->Preview().Filled();
      if (c.lines > 0) {
        const QString first = CHexView::LineText(bytes, 0);
        QVERIFY(first.startsWith(QStringLiteral("Line 00000000:    ")));
        // The prefix takes 18 characters. The 32 bytes follow with a space between them, 32 * 2 -
        // 1 = 63, so a line has 81. Byte k stands at 18 + 2 * k, which is why the next checks look
        // at 18 and 20.
        QCOMPARE(first.size(), 18 + 32 * 2 - 1);
        QCOMPARE(first.at(18), QChar(static_cast<char16_t>(bytes[0])));
        QCOMPARE(first.at(20), QChar(static_cast<char16_t>(bytes[1])));
      }
      // Twenty bytes leave 12 places empty. They are padded with spaces, 12 * 2 - 1 = 23, so a
      // short line is as long as a full one.
      if (c.lines == 1)
        QVERIFY(CHexView::LineText(bytes, 0).endsWith(QString(23, QLatin1Char(' '))));
      // The third line holds just byte 64. It stands at position 18, and the remaining 81 - 19 =
      // 62 characters are spaces.
      if (c.lines == 3) {
        const QString last = CHexView::LineText(bytes, 2);
        QVERIFY(last.startsWith(QStringLiteral("Line 00000002:    ")));
        QCOMPARE(last.at(18), QChar(static_cast<char16_t>(bytes[64])));
        QCOMPARE(last.mid(19), QString(62, QLatin1Char(' ')));
      }
      test::SaveScreenshot(frame, QStringLiteral("preview_characters"));
      // The buffer belongs to the view: it is freed when the view goes with its window.
      const QPointer<CHexView> buffer(view);
      frame->close();
      // Closing does not delete the window at once, so both checks let the event loop run until
      // the page has dropped its preview and the view is gone.
      QTRY_VERIFY(page.OpenPreview() == nullptr);
      QTRY_VERIFY(buffer.isNull());
    }
    // A text file, for the reviewer's eye.
    ClickName(page.Tree(),
              ChildNamed(page.TreeModel(), page.TreeModel()->index(0, 0), QStringLiteral("Notes")));
    CMainFrame* text = open(QStringLiteral("Notes 2024.txt"));
    QVERIFY(text);
    QVERIFY(QTest::qWaitForWindowExposed(text));
    // The file has 900 bytes. Adding 31 before the division rounds up: 931 / 32 gives 29, where
    // 900 / 32 would give 28 and lose the last 4 bytes.
    QCOMPARE(text->View()->LineCount(), std::uint64_t{(900 + 31) / 32});
    test::SaveScreenshot(text, QStringLiteral("preview_characters_text"));
    text->close();
    QTRY_VERIFY(page.OpenPreview() == nullptr);
    // Line numbers are padded to eight digits and printed whole past them.
    QCOMPARE(CHexView::LineText({}, 100000).left(18), QStringLiteral("Line 00100000:    "));
    // With nine digits the prefix grows from 18 to 19 characters, so the fixed positions used
    // above hold only for numbers of up to eight digits. Without bytes the line still has its
    // prefix.
    QCOMPARE(CHexView::LineText({}, 123456789).left(19), QStringLiteral("Line 123456789:    "));
  }

  void CharacterPreviewScrollsByLinesAndPaintsOnlyWhatIsShown() {
    PreviewData preview;
    // Room is allocated first, then the bytes are filled in, and PreviewLength says how many of
    // them count. 32 bytes to a line make exactly 1000 lines.
    QVERIFY(preview.AllocatePreview(32 * 1000));
    preview.PreviewBuffer.assign(32 * 1000, 'x');
    preview.PreviewLength = 32 * 1000;
    // Created with new and without a parent: closing the frame is what leads to its view being
    // destroyed, as the end of this part checks. The buffer is moved in, so preview must not be
    // used afterwards.
    auto* frame = new CMainFrame(QStringLiteral("big.bin"), std::move(preview), nullptr);
    frame->Bytes()->setCurrentIndex(CBytePreview::CharactersTab);  // all 'x': it opens as text
    frame->resize(600, 300);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    CHexView* view = frame->View();
    const int lineHeight = view->LineHeight();
    QCOMPARE(view->TotalHeight(), qint64{1000} * lineHeight);
    // The range is the total height less the part that is visible. It is settled only when the
    // layout has run, so the check is repeated until it holds.
    QTRY_COMPARE(view->verticalScrollBar()->maximum(),
                 1000 * lineHeight - view->viewport()->height());
    QCOMPARE(view->verticalScrollBar()->singleStep(), lineHeight);
    QCOMPARE(view->horizontalScrollBar()->isVisible(), false);
    // repaint() paints at once, unlike update(), so the painted lines read next belong to this
    // state of the view.
    view->viewport()->repaint();
    const auto painted = view->LastPaintedLines();
    QCOMPARE(painted.first, qint64{0});
    // The last line painted must lie within what fits in the viewport, with one more allowed for a
    // line cut at the lower edge. Painting all 1000 lines would fail here.
    QVERIFY(painted.second <= view->viewport()->height() / lineHeight + 1);
    frame->resize(700, 500);
    // A taller viewport shows more lines, so the scroll range has to shrink by the same height.
    QTRY_COMPARE(view->verticalScrollBar()->maximum(),
                 1000 * lineHeight - view->viewport()->height());
    view->verticalScrollBar()->setValue(500 * lineHeight);
    view->viewport()->repaint();
    QVERIFY(view->LastPaintedLines().first >= 499);
    QVERIFY(view->LastPaintedLines().second < 500 + view->viewport()->height() / lineHeight + 2);
    const QPointer<CHexView> buffer(view);
    frame->close();
    QTRY_VERIFY(buffer.isNull());

    // An empty file: no line, no scroll range.
    PreviewData nothing;
    // Room for 512 bytes is allocated but no length is set, so the view has to count the bytes
    // that are filled and not the room.
    QVERIFY(nothing.AllocatePreview(512));
    auto* empty = new CMainFrame(QStringLiteral("empty.txt"), std::move(nothing), nullptr);
    empty->show();
    QVERIFY(QTest::qWaitForWindowExposed(empty));
    QCOMPARE(empty->View()->LineCount(), std::uint64_t{0});
    QCOMPARE(empty->View()->verticalScrollBar()->maximum(), 0);
    empty->View()->viewport()->repaint();
    QCOMPARE(empty->View()->LastPaintedLines(), (std::pair<qint64, qint64>{-1, -1}));
    empty->close();
  }

  void PicturePreviewsDecodeFromATemporaryCopyThatIsGoneAfterwards() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    const QString tmp = QDir::tempPath() + QStringLiteral("/velmora-found-test-XXXXXX");
    // mkdtemp writes the final name over the X characters in place, so it needs a writable copy in
    // the local encoding.
    QByteArray pattern = tmp.toLocal8Bit();
    QVERIFY(mkdtemp(pattern.data()));
    // Temporary files follow TMPDIR, so pointing it at a new, empty folder makes any copy left
    // behind easy to spot. It has to be set before the first preview is opened.
    qputenv("TMPDIR", pattern);
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ClickName(page.Tree(), ChildNamed(page.TreeModel(), page.TreeModel()->index(0, 0),
                                      QStringLiteral("Pictures")));
    // Only the last extension decides, in either letter case: an earlier dot in the name does no
    // harm, and "png" in front of another extension does not make a picture.
    QVERIFY(CVelmoraDataFoundDialog::IsPictureName(QStringLiteral("holiday.2005.jpg")));
    QVERIFY(CVelmoraDataFoundDialog::IsPictureName(QStringLiteral("PHOTO.JPG")));
    QVERIFY(!CVelmoraDataFoundDialog::IsPictureName(QStringLiteral("report.pdf")));
    QVERIFY(!CVelmoraDataFoundDialog::IsPictureName(QStringLiteral("png.txt")));

    struct Case {
      QString name;
      QSize size;  // empty: not a picture
    };
    // The damaged file is in the list because the name alone picks the picture window. It opens
    // there all the same, with a null picture and a message in place of an image.
    for (const Case& c : {Case{QStringLiteral("Garden.png"), QSize(120, 90)},
                          Case{QStringLiteral("Lake.jpg"), QSize(100, 50)},
                          Case{QStringLiteral("Broken.png"), QSize()}}) {
      DoubleClick(page.List(), ListRow(page.ListModel(), c.name), QStyle::SE_ItemViewItemText);
      CMainFrame* frame = page.OpenPreview();
      QVERIFY2(frame, qPrintable(c.name));
      QCOMPARE(frame->windowTitle(), c.name);
      CImageViewWindow* window = frame->Picture();
      QVERIFY(window);
      QCOMPARE(window->Picture().isNull(), c.size.isEmpty());
      if (!c.size.isEmpty()) QCOMPARE(window->Picture().size(), c.size);
      // The loading text stays in place after a picture has been decoded; a failed one replaces
      // it.
      QCOMPARE(window->StatusText(), c.size.isEmpty()
                                         ? QStringLiteral("Drawing Failed...")
                                         : QStringLiteral("Please Wait. Loading Image file..."));
      QVERIFY(QDir(QString::fromLocal8Bit(pattern)).isEmpty());  // copy and folder both gone
      frame->resize(400, 400);
      // The picture window has to follow its frame to the full 400 by 400, since the positions
      // checked below are measured in that size.
      QTRY_COMPARE(window->size(), QSize(400, 400));
      if (!c.size.isEmpty()) {
        // A small picture is not scaled up: it sits whole in the middle, white around it.
        QCOMPARE(window->PictureRect().size(), c.size);
        // The picture of 120 by 90 covers about 140 to 260 across and 155 to 245 down. The point
        // (2, 2) therefore lies in the white margin and (200, 200) inside the picture; the same
        // holds for the one of 100 by 50.
        QCOMPARE(window->PictureRect().center(), window->rect().center());
        const QImage shown = window->grab().toImage();
        QCOMPARE(shown.pixelColor(2, 2), QColor(Qt::white));
        QVERIFY(shown.pixelColor(200, 200) != QColor(Qt::white));
        test::SaveScreenshot(
            frame, QStringLiteral("preview_picture_") + c.name.section('.', 0, 0).toLower());
      } else {
        test::SaveScreenshot(frame, QStringLiteral("preview_picture_failed"));
      }
      frame->close();
      QTRY_VERIFY(page.OpenPreview() == nullptr);
    }
    // A PDF goes to the character preview.
    DoubleClick(page.List(), ListRow(page.ListModel(), QStringLiteral("Report.pdf")),
                QStyle::SE_ItemViewItemText);
    auto* characters = qobject_cast<CMainFrame*>(page.OpenPreview());
    QVERIFY(characters);
    // Watches the view without owning it, so the test can see that it was destroyed.
    const QPointer<CHexView> buffer(characters->View());
    // done() is used because the page ignores close(), and it is the end of the page that has to
    // take the open preview with it.
    page.done(QDialog::Rejected);  // previews close with the page
    QTRY_VERIFY(buffer.isNull());
    // The variable belongs to the whole process, so it is unset before the next test runs, and the
    // folder is removed with anything in it.
    qunsetenv("TMPDIR");
    QDir(QString::fromLocal8Bit(pattern)).removeRecursively();
  }

  void APictureTooLargeForItsCopyIsRefusedWithAMessage() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    // Its own temporary folder again, so that the test can tell whether a copy was started before
    // the picture was refused.
    QByteArray pattern =
        (QDir::tempPath() + QStringLiteral("/velmora-found-test-XXXXXX")).toLocal8Bit();
    QVERIFY(mkdtemp(pattern.data()));
    qputenv("TMPDIR", pattern);
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ClickName(page.Tree(), ChildNamed(page.TreeModel(), page.TreeModel()->index(0, 0),
                                      QStringLiteral("Pictures")));
    const QModelIndex row = ListRow(page.ListModel(), QStringLiteral("Garden.png"));
    QVERIFY(row.isValid());
    RecoveredItem* item = page.ListModel()->ItemAt(row.row());
    const std::uint64_t size = item->Size;
    // 16 shifted by 30 bits is 17179869184 bytes, the 16.00 GB of the message and far above the
    // limit of 256 MB. Only the size in the tree is changed, not the image, and it is put back at
    // the end.
    item->Size = std::uint64_t{16} << 30;  // a damaged size
    QString message;
    test::AnswerNextModal(
        [&message](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          QVERIFY(box);
          message = box->text();
          box->accept();
        },
        &page);
    DoubleClick(page.List(), row, QStyle::SE_ItemViewItemText);
    // The message may come after the double click has been handled, so the test waits for the text
    // instead of reading it at once.
    QTRY_VERIFY(!message.isEmpty());
    QCOMPARE(message, QStringLiteral("This picture is not previewed: its copy of 16.00 GB would be "
                                     "larger than the 256 MB a preview may take."));
    // No preview and no temporary file: the size is refused before any copy is left on disk.
    QVERIFY(page.OpenPreview() == nullptr);
    QVERIFY(QDir(QString::fromLocal8Bit(pattern)).isEmpty());
    item->Size = size;
    qunsetenv("TMPDIR");
    QDir(QString::fromLocal8Bit(pattern)).removeRecursively();
  }

  void BackReturnsToTheDrivePageAndANewScanWorks() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    CRecoveryWizard wizard(recovery);
    // The page belongs to the wizard, which deletes it on the way back. The reference must not be
    // used after the click on Back has been handled.
    CVelmoraDataFoundDialog& page = *wizard.ShowFoundPage();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Turns null when the page is deleted, so the handler below can ask for it after the plain
    // reference has become invalid.
    QPointer<CVelmoraDataFoundDialog> old = &page;
    bool drivePage = false;
    bool scanning = false;
    bool newFoundPage = false;
    // The whole way back is driven from this handler, which runs when the drive page appears. The
    // three flags record how far it got, because a handler that was not called would otherwise go
    // unnoticed.
    test::AnswerNextModal(
        [&](QWidget* modal) {
          auto* drives = qobject_cast<CDriveSelectDialog*>(modal);
          QVERIFY(drives);
          drivePage = true;
          QVERIFY(old.isNull());  // nothing of the old page and its tree is kept
          // The drive list loads from the event loop and a machine without drives says so; the
          // scan ends with a message too. Both are answered on the way to the new found page.
          test::FollowScan(&scanning, &newFoundPage, [](QWidget* widget) {
            auto* found = qobject_cast<CVelmoraDataFoundDialog*>(widget);
            QVERIFY(found);
            QVERIFY(ListRow(found->ListModel(), QStringLiteral("Notebook.txt")).isValid());
          });
          // Gives the drive list time to load and its message time to be answered before the image
          // file is added.
          QTest::qWait(300);
          QVERIFY(drives->AddImageFile(test::FixturePath(QStringLiteral("found.img"))));
          // The button is found by its text. The scan starts with this click, so FollowScan has to
          // be in place before it.
          for (auto* button : drives->findChildren<QPushButton*>()) {
            if (button->text() == UiString(1009)) QTest::mouseClick(button, Qt::LeftButton);
          }
        },
        &page, 20000);
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("back")), Qt::LeftButton);
    // Runs the wizard until it ends, with the new scan and its found page in between; the flags
    // are therefore complete only after this call.
    QVERIFY(test::RunWizard(wizard));
    QVERIFY(drivePage);
    QVERIFY(newFoundPage);
  }

  void ScreenshotWithTicksAndAHighlightedFind() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QModelIndex root = page.TreeModel()->index(0, 0);
    ClickName(page.Tree(), ChildNamed(page.TreeModel(), root, QStringLiteral("Pictures")));
    ClickCheck(page.List(), ListRow(page.ListModel(), QStringLiteral("Garden.png")));
    ClickCheck(page.List(), ListRow(page.ListModel(), QStringLiteral("Lake.jpg")));
    // This click also makes Notes the current folder, so the next line goes back to Pictures to
    // have its two ticked rows in the list for the picture.
    ClickCheck(page.Tree(), ChildNamed(page.TreeModel(), root, QStringLiteral("Notes")));
    ClickName(page.Tree(), ChildNamed(page.TreeModel(), root, QStringLiteral("Pictures")));
    recovery.Tree.Find.FindPattern = u"lake*";
    // The other conditions are turned off so that the pattern alone decides; a size or date
    // condition could leave the picture without a found row.
    recovery.Tree.Find.FindMatchCase = recovery.Tree.Find.FindSizeOn =
        recovery.Tree.Find.FindDateOn = false;
    test::AnswerNextModal(
        [](QWidget* modal) {
          auto* dialog = qobject_cast<CFindDialog*>(modal);
          QVERIFY(dialog);
          QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("pattern")),
                           QStringLiteral("lake*"));
          QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("searchNow")),
                            Qt::LeftButton);
        },
        &page);
    QTest::mouseClick(page.findChild<CHoverButton*>(QStringLiteral("find")), Qt::LeftButton);
    QVERIFY(ListRow(page.ListModel(), QStringLiteral("Lake.jpg")).data(kLastFoundRole).toBool());
    QVERIFY(page.SaveButton()->isEnabled());
    test::SaveScreenshot(&page, QStringLiteral("found_data_ticks_and_find"));
  }
  // The conditions of deleted files that claim the same clusters, and their content verdicts
  // arriving from the checks made while the page is shown: the JPEG written over the WMA checks
  // out and is intact, the PNG read across another file's clusters is damaged, the WMA (no
  // check) stays in conflict, the file of five free clusters is unknown. Each tool tip says
  // what was checked.
  void ConditionsShowTheContentVerdictAsItArrives() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("fat32_claims.img")));
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QModelIndex root = page.TreeModel()->index(0, 0);
    // Finds the row again on each call, so a repeated check reads what the model holds at that
    // moment and not an earlier state. Column 4 is the condition, and the role picks its text or
    // its tool tip.
    const auto condition = [&](const QString& name, int role) {
      return ListRow(page.ListModel(), name).siblingAtColumn(4).data(role).toString();
    };
    // The checks run while the page is shown, so the first verdict is waited for, for up to ten
    // seconds. The rows compared after it are in the same folder and are read without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(condition(QStringLiteral("Xiary.txt"), Qt::DisplayRole),
                              QStringLiteral("Intact, checked text"), 10000);
    QCOMPARE(condition(QStringLiteral("Xotes.dat"), Qt::DisplayRole), UiString(306));
    QCOMPARE(condition(QStringLiteral("Xotes.dat"), Qt::ToolTipRole), UiString(1472));
    QCOMPARE(condition(QStringLiteral("Xmall.txt"), Qt::DisplayRole),
             QStringLiteral("Intact, checked text"));

    ClickName(page.Tree(), ChildNamed(page.TreeModel(), root, QStringLiteral("Photos")));
    QTRY_COMPARE_WITH_TIMEOUT(condition(QStringLiteral("Xover.jpg"), Qt::DisplayRole),
                              QStringLiteral("Intact, checked JPEG"), 10000);
    // The tool tip has two lines: first what the condition means, then which kind of content was
    // checked.
    QCOMPARE(condition(QStringLiteral("Xover.jpg"), Qt::ToolTipRole),
             UiString(1476) + QLatin1Char('\n') + UiFormat(1478, QStringLiteral("JPEG")));
    QCOMPARE(condition(QStringLiteral("Xicture.png"), Qt::DisplayRole),
             QStringLiteral("Partial, PNG damaged at byte 111"));
    // For a damaged file the second line also names the position of the damage, the same byte 111
    // that the column shows.
    QCOMPARE(condition(QStringLiteral("Xicture.png"), Qt::ToolTipRole),
             UiString(1477) + QLatin1Char('\n') +
                 UiFormat(1479, QStringLiteral("PNG"), QStringLiteral("111")));

    ClickName(page.Tree(), ChildNamed(page.TreeModel(), root, QStringLiteral("Music")));
    // No verdict is awaited for this file, so its text is read directly and has to be the plain
    // condition without a checked kind.
    QCOMPARE(condition(QStringLiteral("Xong.wma"), Qt::DisplayRole), UiString(1470));
    QCOMPARE(condition(QStringLiteral("Xong.wma"), Qt::ToolTipRole), UiString(1471));
    // Back ends the page at once, the checks with it.
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("back")), Qt::LeftButton);
  }
};

QTEST_MAIN(DataFoundPageTest)
#include "test_data_found_page.moc"
