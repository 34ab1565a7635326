// The found-data page with the keyboard alone: the tree lists what its keys select, Space ticks
// every selected row, Enter previews or opens, Shift+F10 and the menu key open the row's menu,
// and Exit asks before ticked items are left behind.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "found_tree_support.h"
#include "gui_test_support.h"
#include "item_view_support.h"
#include "processing_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/found_models.h"
#include "ui/main_frame.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "worker/worker_page.h"

using namespace velmora;
using namespace velmora::ui;
using velmora::test::AnswerNextModal;
using velmora::test::ChildNamed;

namespace {

// Root: folders A (a1.txt) and B (b1.txt, b2.txt), files c.txt, d.txt, e.txt.
void MakeTree(Recovery& recovery) {
  // The totals checked further down come from this tree: six files (a1, b1, b2, c, d, e) and three
  // folders, because the root counts as a folder beside A and B.
  RecoveredItem* root = test::NewRoot(recovery);
  RecoveredItem* a = test::AddItem(recovery, root, u"A", true);
  test::AddItem(recovery, a, u"a1.txt", false, 10);
  RecoveredItem* b = test::AddItem(recovery, root, u"B", true);
  test::AddItem(recovery, b, u"b1.txt", false, 20);
  test::AddItem(recovery, b, u"b2.txt", false, 30);
  for (const char16_t* name : {u"c.txt", u"d.txt", u"e.txt"})
    test::AddItem(recovery, root, name, false, 1);
}

// Names come back in row order, so a comparison with an expected list checks the order as well as
// the content.
QStringList ListedNames(CVelmoraDataFoundDialog& page) {
  QStringList names;
  for (int row = 0; row < page.ListModel()->rowCount(); ++row)
    names << page.ListModel()->index(row, 0).data().toString();
  return names;
}

QStringList TickedNames(CVelmoraDataFoundDialog& page) {
  QStringList names;
  for (int row = 0; row < page.ListModel()->rowCount(); ++row) {
    const QModelIndex at = page.ListModel()->index(row, 0);
    // In the list a ticked row reports state 4, for files and folders alike. The tree uses other
    // numbers for the same folders: 3 when everything below is ticked and 1 when nothing is.
    if (at.data(kStateIndexRole).toInt() == 4) names << at.data().toString();
  }
  return names;
}

// A name that is not listed gives an invalid index, which the Enter test uses to show that the
// list has moved on.
QModelIndex Row(CVelmoraDataFoundDialog& page, const QString& name) {
  return ChildNamed(page.ListModel(), {}, name);
}

// Shows the page with its window active, so keys reach the focused control.
bool Show(CVelmoraDataFoundDialog& page) {
  page.show();
  return QTest::qWaitForWindowActive(&page);
}

// The context menu that `open` brings up: its entries, then Escape on it.
QStringList MenuEntries(const std::function<void()>& open) {
  QStringList entries;
  bool seen = false;
  // The timer is set before open() because a menu may run its own event loop and hold open() until
  // it closes; the timer then fires inside that loop. The lambda writes to locals by reference, so
  // it has to run before this function returns, and the 150 ms wait below outlasts its 100 ms.
  QTimer::singleShot(100, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    seen = true;
    for (QAction* action : menu->actions()) entries << action->text();
    // Escape closes the menu without triggering an entry, which lets a blocked open() return.
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  open();
  // A menu that did not open leaves the timer to run here.
  QTest::qWait(150);
  // The marker keeps "no menu came up" apart from a menu without entries, which would give an
  // empty list.
  return seen ? entries : QStringList{QStringLiteral("<no menu>")};
}

}  // namespace

class FoundPageKeys : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests and sends the pointer far out, where it is unlikely to rest over a
  // page that opens.
  void initTestCase() { QCursor::setPos(5000, 5000); }

  void treeKeysListTheFolderAsAClickDoes() {
    Recovery recovery;
    MakeTree(recovery);
    CVelmoraDataFoundDialog page(recovery);
    QVERIFY(Show(page));
    page.Tree()->setFocus();
    QCOMPARE(ListedNames(page), (QStringList{"A", "B", "c.txt", "d.txt", "e.txt"}));
    // One Down reaches A straight from the root, so the root has to be expanded when the page
    // opens.
    QTest::keyClick(page.Tree(), Qt::Key_Down);
    QCOMPARE(ListedNames(page), QStringList{"a1.txt"});
    QTest::keyClick(page.Tree(), Qt::Key_Down);
    QCOMPARE(ListedNames(page), (QStringList{"b1.txt", "b2.txt"}));
    QTest::keyClick(page.Tree(), Qt::Key_Home);
    QCOMPARE(ListedNames(page).size(), 5);
    // Space ticks the folder the keys are on, and the list it shows follows.
    QTest::keyClick(page.Tree(), Qt::Key_End);
    // End went to B, the last row of the tree. Ticking a folder ticks the files in it, so both
    // names in the list turn ticked.
    QTest::keyClick(page.Tree(), Qt::Key_Space);
    QCOMPARE(TickedNames(page), (QStringList{"b1.txt", "b2.txt"}));
  }

  void spaceTicksEverySelectedRow() {
    Recovery recovery;
    MakeTree(recovery);
    CVelmoraDataFoundDialog page(recovery);
    QVERIFY(Show(page));
    // A reference, not a copy: the checks below read the new totals after each key press.
    const TreeTotals& totals = recovery.Tree.Totals;
    page.List()->setFocus();
    page.List()->setCurrentIndex(Row(page, QStringLiteral("c.txt")));
    // The row made current above is the anchor, so Shift+Down extends the selection from c.txt to
    // d.txt.
    QTest::keyClick(page.List(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(page.List(), Qt::Key_Space);
    QCOMPARE(TickedNames(page), (QStringList{"c.txt", "d.txt"}));
    QCOMPARE(totals.SelectedFiles, 2u);
    QVERIFY(page.SaveButton()->isEnabled());

    // All of them, the folders with everything in them; the last row decides which way.
    QTest::keyClick(page.List(), Qt::Key_A, Qt::ControlModifier);
    // The selection is mixed here: c.txt and d.txt are ticked, e.txt is not. The unticked last row
    // turns all five on; toggling row by row would have cleared the first two.
    QTest::keyClick(page.List(), Qt::Key_Space);
    QCOMPARE(TickedNames(page), (QStringList{"A", "B", "c.txt", "d.txt", "e.txt"}));
    QCOMPARE(totals.SelectedFiles, 6u);
    // A, B and the root, which becomes ticked itself once everything under it is.
    QCOMPARE(totals.SelectedFolders, 3u);
    QCOMPARE(page.findChild<QLabel*>(QStringLiteral("selectedFiles"))->text(), UiFormat(231, 6));
    const QModelIndex root = page.TreeModel()->index(0, 0);
    for (const char* folder : {"A", "B"}) {
      QCOMPARE(ChildNamed(page.TreeModel(), root, QString::fromLatin1(folder))
                   .data(kStateIndexRole)
                   .toInt(),
               3);
    }
    QCOMPARE(root.data(kStateIndexRole).toInt(), 3);

    // The five rows are still selected and e.txt is ticked now, so the same key clears them all.
    QTest::keyClick(page.List(), Qt::Key_Space);
    QCOMPARE(TickedNames(page), QStringList());
    QCOMPARE(totals.SelectedFiles, 0u);
    QCOMPARE(root.data(kStateIndexRole).toInt(), 1);
    QVERIFY(!page.SaveButton()->isEnabled());
  }

  void enterPreviewsAFileAndOpensAFolder() {
    Recovery recovery;
    // Notebook.txt and the folder Notes come from this scanned image, not from MakeTree.
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    CVelmoraDataFoundDialog page(recovery);
    QVERIFY(Show(page));
    page.List()->setFocus();
    page.List()->setCurrentIndex(Row(page, QStringLiteral("Notebook.txt")));
    QTest::keyClick(page.List(), Qt::Key_Return);
    // The key click has returned with the preview still open, so the preview does not block the
    // page.
    QVERIFY(page.OpenPreview() != nullptr);
    QVERIFY(page.isVisible());  // Enter did not end the page either
    delete page.OpenPreview();
    // The page has to forget a preview that is gone; the last check of this test relies on that.
    QTRY_VERIFY(page.OpenPreview() == nullptr);

    // The preview may have taken the activation, and the list needs an active window to hold the
    // focus.
    page.activateWindow();
    page.List()->setFocus();
    page.List()->setCurrentIndex(Row(page, QStringLiteral("Notes")));
    // Key_Enter is the keypad's key and Key_Return the main one; the test uses each of them once.
    QTest::keyClick(page.List(), Qt::Key_Enter);
    QCOMPARE(page.Tree()->currentIndex().data().toString(), QStringLiteral("Notes"));
    // Notebook.txt was in the list of the root, so its absence shows that the list now holds the
    // contents of Notes.
    QVERIFY(!Row(page, QStringLiteral("Notebook.txt")).isValid());
    QVERIFY(page.OpenPreview() == nullptr);
  }

  void shiftF10AndTheMenuKeyOpenTheRowsMenu() {
    Recovery recovery;
    MakeTree(recovery);
    CVelmoraDataFoundDialog page(recovery);
    QVERIFY(Show(page));
    page.List()->setFocus();
    const QStringList fileMenu{UiString(1200), UiString(1201)};
    page.List()->setCurrentIndex(Row(page, QStringLiteral("d.txt")));
    QCOMPARE(MenuEntries([&] { QTest::keyClick(page.List(), Qt::Key_F10, Qt::ShiftModifier); }),
             fileMenu);
    QCOMPARE(MenuEntries([&] { QTest::keyClick(page.List(), Qt::Key_Menu); }), fileMenu);
    // The menu works on the selected row: a folder has no Preview.
    page.List()->setCurrentIndex(Row(page, QStringLiteral("A")));
    QCOMPARE(MenuEntries([&] { QTest::keyClick(page.List(), Qt::Key_Menu); }),
             QStringList{UiString(1201)});
    // This drops the selection but leaves the current row in place, so the menu has to depend on
    // the selection alone.
    page.List()->clearSelection();
    QCOMPARE(MenuEntries([&] { QTest::keyClick(page.List(), Qt::Key_F10, Qt::ShiftModifier); }),
             QStringList{QStringLiteral("<no menu>")});
  }

  void exitAsksWhileItemsAreTicked() {
    Recovery recovery;
    MakeTree(recovery);
    {
      // Nothing ticked: Exit ends the page at once.
      CVelmoraDataFoundDialog page(recovery);
      // This page lives in a block of its own, so it is destroyed before the next one is built on
      // the same recovery.
      QVERIFY(Show(page));
      bool asked = false;
      AnswerNextModal([&](QWidget*) { asked = true; }, &page, 500);
      QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("exit")), Qt::LeftButton);
      QVERIFY(!page.isVisible());
      QCOMPARE(page.End(), CVelmoraDataFoundDialog::Ending::Exit);
      // Waits longer than the 500 passed above, so that a late question would still be noticed.
      QTest::qWait(600);
      QVERIFY(!asked);
    }
    CVelmoraDataFoundDialog page(recovery);
    QVERIFY(Show(page));
    page.List()->setFocus();
    page.List()->setCurrentIndex(Row(page, QStringLiteral("c.txt")));
    QTest::keyClick(page.List(), Qt::Key_Space);
    QPushButton* exit = page.findChild<QPushButton*>(QStringLiteral("exit"));
    // No comes first because it keeps the page open for the second round; Yes ends it.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
      // Fresh variables in each round: if no question came up, the text would be empty and the
      // comparison below would fail.
      QString text;
      bool noByDefault = false;
      // Set up before the click, because the question holds the click until it is answered.
      AnswerNextModal(
          [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) return;
            text = box->text();
            noByDefault = box->defaultButton() == box->button(QMessageBox::No);
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
          },
          &page);
      QTest::mouseClick(exit, Qt::LeftButton);
      QCOMPARE(text, QStringLiteral("Exit without saving the ticked items?"));
      QVERIFY(noByDefault);
      QCOMPARE(page.isVisible(), answer == QMessageBox::No);
    }
    QCOMPARE(page.End(), CVelmoraDataFoundDialog::Ending::Exit);
  }
};

QTEST_MAIN(FoundPageKeys)
#include "test_found_page_keys.moc"
