// The found-data page's filter as a user works with it: the filter dialog, the flat view of
// every matching file with its Path column and sorting, the ticks of "Tick all shown" and
// "Untick all shown" in the tree and the counts, the same files the command line's list shows,
// and the saving options' report box.
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "found_tree_support.h"
#include "gui_test_support.h"
#include "item_view_support.h"
#include "ui/data_found_dialog.h"
#include "ui/filter_dialog.h"
#include "ui/flat_view_model.h"
#include "ui/found_models.h"
#include "ui/local_drive_page.h"
#include "ui/saving_options_sheet.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/tree_index.h"
#include "volume/utf8_conversion.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// The label must exist on the page under this object name, since the result of findChild is used
// directly.
QString LabelText(QWidget* page, const char* name) {
  return page->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// A check box reacts only to a click on its indicator or text, so the click goes 8 pixels in from
// the left at half height; the centre of a wide box could miss both. A failed QVERIFY leaves this
// helper only, not the calling test.
void Click(QAbstractButton* button) {
  QVERIFY(button);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Opens the filter with its button and hands the dialog to `act`, which confirms it.
void RunFilter(CVelmoraDataFoundDialog& page, std::function<void(CFilterDialog*)> act) {
  // The answer is registered before the click that opens the dialog. In the other order, a dialog
  // running its own event loop would hold the click with nothing there to answer it.
  test::AnswerNextModal(
      [act = std::move(act)](QWidget* modal) {
        auto* dialog = qobject_cast<CFilterDialog*>(modal);
        QVERIFY(dialog);
        act(dialog);
      },
      &page);
  QTest::mouseClick(page.FilterButton(), Qt::LeftButton);
}

// Select-all makes the typed digits replace the old value. Without it, typing 10 beside an
// existing 1 could give 110. Key events go to the box itself, so its own range and validation
// apply.
void SetKb(QSpinBox* box, const QString& kb) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, kb);
}

// Cells come in the model's current row order, so the result also shows how the model is sorted;
// callers sort the copy where order does not matter.
QStringList Column(QAbstractItemModel* model, int column) {
  QStringList cells;
  for (int row = 0; row < model->rowCount(); ++row)
    cells << model->index(row, column).data().toString();
  return cells;
}

void ClickHeader(CVelmoraDataFoundDialog& page, int column) {
  QHeaderView* header = page.List()->header();
  // sectionViewportPosition allows for scrolled and moved columns, and the 10 pixels keep the
  // click off the section's edge, where a drag would resize it.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

// The files the command line's list shows with `options`, as "folder/name" paths, sorted.
QStringList CliListed(const QString& image, const QStringList& options) {
  QProcess cli;
  cli.start(
      QStringLiteral(VELMORA_CLI),
      QStringList{QStringLiteral("list"), QStringLiteral("--json"), test::FixturePath(image)} +
          options);
  // A timeout or a non-zero exit gives one entry that matches no file path, so a failed run cannot
  // pass as an empty list.
  if (!cli.waitForFinished(60000) || cli.exitCode() != 0) return {QStringLiteral("<failed>")};
  QStringList files;
  for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
    // The output is matched as text, one object per line. Folder entries and the blank piece after
    // the last newline lack this marker and are skipped.
    if (!line.contains("\"folder\": false")) continue;
    // The marker "path": " with its quotes is 9 characters long, so a marker found at 20 puts the
    // path's first character at 29. The path then runs to the next quote, so it must contain no
    // escaped quote.
    const qsizetype start = line.indexOf("\"path\": \"") + 9;
    files << QString::fromUtf8(line.mid(start, line.indexOf('"', start) - start));
  }
  files.sort();
  return files;
}

// The ticked files of the tree as "folder/name" paths, sorted.
QStringList TickedFiles(const Recovery& recovery) {
  QStringList files;
  // A stack of folders still to visit, each with its path. The root starts with an empty path, so
  // its own name appears in no result.
  std::vector<std::pair<const RecoveredItem*, QString>> pending{{recovery.Tree.RootItem, {}}};
  while (!pending.empty()) {
    // This copies the entry, which must happen before pop_back destroys it and before a push_back
    // below can move the vector's storage.
    auto [folder, path] = pending.back();
    pending.pop_back();
    for (const RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
      const QString name = QString::fromStdString(ToUtf8(c->Name));
      const QString full = path.isEmpty() ? name : path + QLatin1Char('/') + name;
      // Folders are entered whatever their own mark says, so a ticked file is found even under a
      // folder whose mark was not updated.
      if (c->IsFolder()) {
        pending.push_back({c, full});
      } else if (c->CheckMark) {
        files << full;
      }
    }
  }
  files.sort();
  return files;
}

}  // namespace

// Qt Test runs each private slot as a test and takes the rows for a test from the slot of the same
// name ending in _data. Each test scans or builds its own state, so none depends on another having
// run.
class FoundPageFilter : public QObject {
  Q_OBJECT

 private slots:
  void FilterShowsEveryMatchingFileFlatAndTicksReachTheTree();
  void GuiAndCommandLineFiltersSelectTheSameFiles_data();
  void GuiAndCommandLineFiltersSelectTheSameFiles();
  void FilterRefusesCriteriaThatMatchNothingByConstruction();
  void SavingOptionsOfferTheReportTickedAtFirst();
};

// One page is carried through the whole test, so each step starts from the ticks, sort order and
// filter left by the one before.
void FoundPageFilter::FilterShowsEveryMatchingFileFlatAndTicksReachTheTree() {
  Recovery recovery;
  QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
  CVelmoraDataFoundDialog page(recovery);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QVERIFY(!page.FlatShown());

  // Pictures and documents of at least 1 KB.
  RunFilter(page, [](CFilterDialog* dialog) {
    // The type boxes start ticked, so a click on every other category leaves just these two.
    for (int k = 0; k < kTypeCategoryCount; ++k) {
      const auto category = static_cast<TypeCategory>(k);
      if (category != TypeCategory::Pictures && category != TypeCategory::Documents) {
        Click(dialog->TypeBox(category));
      }
    }
    Click(dialog->MinSizeBox());
    SetKb(dialog->MinSizeKb(), QStringLiteral("1"));
    QTest::mouseClick(dialog->ShowButton(), Qt::LeftButton);
  });
  QTRY_VERIFY(page.FlatShown());
  FlatViewModel* flat = page.FlatModel();
  // One list view serves both displays; the filter swaps the model under it.
  QCOMPARE(page.List()->model(), flat);
  QVERIFY(page.findChild<QWidget*>(QStringLiteral("flatViewBar"))->isVisible());
  QCOMPARE(LabelText(&page, "matchingFiles"), UiFormat(1631, 4));
  QStringList names = Column(flat, FlatViewModel::Name);
  names.sort();
  QCOMPARE(names, (QStringList{"Broken.png", "Garden.png", "Lake.jpg", "Report.pdf"}));
  QCOMPARE(Column(flat, FlatViewModel::Path), QStringList(4, QStringLiteral("Pictures")));
  QCOMPARE(flat->headerData(FlatViewModel::Path, Qt::Horizontal).toString(), UiString(1634));

  // Sorted by size one way, then the other, by a click on the header as in the folder list.
  ClickHeader(page, FlatViewModel::Size);
  QCOMPARE(Column(flat, FlatViewModel::Name),
           (QStringList{"Lake.jpg", "Report.pdf", "Broken.png", "Garden.png"}));
  ClickHeader(page, FlatViewModel::Size);
  QCOMPARE(Column(flat, FlatViewModel::Name),
           (QStringList{"Garden.png", "Broken.png", "Report.pdf", "Lake.jpg"}));
  ClickHeader(page, FlatViewModel::Path);  // one folder: by name within it
  QCOMPARE(Column(flat, FlatViewModel::Name),
           (QStringList{"Broken.png", "Garden.png", "Lake.jpg", "Report.pdf"}));

  // A click on one row's box ticks that file; the folder and the root show a partial tick.
  test::ClickPart(page.List(), flat->index(2, 0), QStyle::SE_ItemViewItemCheckIndicator);
  // After the sort by path, row 2 is Lake.jpg. The mark is read from the item itself, which shows
  // that the tick went past the model into the tree.
  QVERIFY(flat->ItemAt(2)->CheckMark != 0);
  QCOMPARE(LabelText(&page, "selectedFiles"), UiFormat(231, 1));
  const QModelIndex root = page.TreeModel()->index(0, 0);
  // This plain index is used again further down, which holds only while the tree model is not
  // reset.
  const QModelIndex pictures = test::ChildNamed(page.TreeModel(), root, QStringLiteral("Pictures"));
  QCOMPARE(pictures.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
  QCOMPARE(root.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
  QVERIFY(page.SaveButton()->isEnabled());

  // Tick all shown: the four files; Pictures holds nothing else, so it is ticked whole.
  QTest::mouseClick(page.TickShownButton(), Qt::LeftButton);
  // Lake.jpg was ticked already and stays so: the count goes from 1 to 4, where toggling each row
  // would have given 3.
  QCOMPARE(LabelText(&page, "selectedFiles"), UiFormat(231, 4));
  QCOMPARE(LabelText(&page, "selectedFolders"), UiFormat(233, 2));  // Pictures and the root
  QCOMPARE(pictures.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
  QCOMPARE(root.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
  for (int row = 0; row < flat->rowCount(); ++row) {
    QCOMPARE(flat->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
  }

  // Back to the folders: the folder list shows the same ticks.
  test::ClickPart(page.Tree(), pictures, QStyle::SE_ItemViewItemText);
  QVERIFY(!page.FlatShown());
  QVERIFY(!page.findChild<QWidget*>(QStringLiteral("flatViewBar"))->isVisible());
  QCOMPARE(page.List()->model(), page.ListModel());
  for (int row = 0; row < page.ListModel()->rowCount(); ++row) {
    QCOMPARE(page.ListModel()->index(row, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
  }

  // The filter comes back as it was confirmed; Untick all shown clears every tick again.
  RunFilter(page, [](CFilterDialog* dialog) {
    QVERIFY(!dialog->TypeBox(TypeCategory::Audio)->isChecked());
    QVERIFY(dialog->TypeBox(TypeCategory::Pictures)->isChecked());
    QVERIFY(dialog->MinSizeBox()->isChecked());
    QCOMPARE(dialog->MinSizeKb()->value(), 1);
    QTest::mouseClick(dialog->ShowButton(), Qt::LeftButton);
  });
  QTRY_VERIFY(page.FlatShown());
  QTest::mouseClick(page.UntickShownButton(), Qt::LeftButton);
  QCOMPARE(LabelText(&page, "selectedFiles"), UiFormat(231, 0));
  QCOMPARE(LabelText(&page, "selectedFolders"), UiFormat(233, 0));
  QCOMPARE(root.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  QVERIFY(!page.SaveButton()->isEnabled());

  // Space over a selection ticks the selected rows.
  page.List()->setFocus();
  // The range runs to the last column so that rows 0 and 1 are selected whole. Both are unticked
  // at this point, so Space brings the count from 0 to 2.
  page.List()->selectionModel()->select(
      QItemSelection(flat->index(0, 0), flat->index(1, FlatViewModel::ColumnCount - 1)),
      QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(page.List(), Qt::Key_Space);
  QCOMPARE(LabelText(&page, "selectedFiles"), UiFormat(231, 2));
  test::SaveScreenshot(&page, QStringLiteral("found_page_flat_view"));
}

// Each row states its criteria twice, as command-line options and as values for the dialog, and
// the two must agree: 10K goes with 10. An empty pattern or a -1 leaves that part of the dialog
// untouched.
void FoundPageFilter::GuiAndCommandLineFiltersSelectTheSameFiles_data() {
  QTest::addColumn<QString>("image");
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<int>("minKb");
  QTest::addColumn<bool>("intactOnly");
  QTest::addColumn<int>("onlyType");  // -1: every type
  QTest::newRow("ntfs, *.txt of at least 10 KB")
      << "ntfs.img" << QStringList{"--name", "*.txt", "--min-size", "10K"} << "*.txt" << 10 << false
      << -1;
  QTest::newRow("found, intact pictures")
      << "found.img" << QStringList{"--condition", "intact", "--type", "pictures"} << "" << -1
      << true << int(TypeCategory::Pictures);
  QTest::newRow("ntfs, intact") << "ntfs.img" << QStringList{"--condition", "intact"} << "" << -1
                                << true << -1;
  QTest::newRow("sample, documents") << "sample.img" << QStringList{"--type", "documents"} << ""
                                     << -1 << false << int(TypeCategory::Documents);
}

// The same criteria in the filter dialog and on list's command line tick the same files.
void FoundPageFilter::GuiAndCommandLineFiltersSelectTheSameFiles() {
  QFETCH(QString, image);
  QFETCH(QStringList, options);
  QFETCH(QString, pattern);
  QFETCH(int, minKb);
  QFETCH(bool, intactOnly);
  QFETCH(int, onlyType);
  Recovery recovery;
  QVERIFY(test::ScanFixture(recovery, image));
  CVelmoraDataFoundDialog page(recovery);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  RunFilter(page, [&](CFilterDialog* dialog) {
    if (!pattern.isEmpty()) QTest::keyClicks(dialog->NameEdit(), pattern);
    if (minKb >= 0) {
      Click(dialog->MinSizeBox());
      SetKb(dialog->MinSizeKb(), QString::number(minKb));
    }
    if (intactOnly) {
      // These clicks untick every listed condition to leave intact alone. A condition absent from
      // the list would keep its tick and let more files through.
      for (const ItemCondition condition :
           {ItemCondition::Partial, ItemCondition::Overwritten, ItemCondition::Live,
            ItemCondition::Unknown, ItemCondition::Carved, ItemCondition::Conflict}) {
        Click(dialog->ConditionBox(condition));
      }
    }
    if (onlyType >= 0) {
      for (int k = 0; k < kTypeCategoryCount; ++k) {
        if (k != onlyType) Click(dialog->TypeBox(static_cast<TypeCategory>(k)));
      }
    }
    QTest::mouseClick(dialog->ShowButton(), Qt::LeftButton);
  });
  QTRY_VERIFY(page.FlatShown());
  // Without this check, two empty lists would compare equal below and prove nothing.
  QVERIFY(page.FlatModel()->rowCount() > 0);
  QTest::mouseClick(page.TickShownButton(), Qt::LeftButton);
  QCOMPARE(TickedFiles(recovery), CliListed(image, options));
  // The count must equal the rows shown, so ticking reached no file outside the filter's result.
  QCOMPARE(LabelText(&page, "selectedFiles"), UiFormat(231, page.FlatModel()->rowCount()));
}

void FoundPageFilter::FilterRefusesCriteriaThatMatchNothingByConstruction() {
  Recovery recovery;
  QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
  CVelmoraDataFoundDialog page(recovery);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QString message;
  RunFilter(page, [&message](CFilterDialog* dialog) {
    for (int k = 0; k < kTypeCategoryCount; ++k)
      Click(dialog->TypeBox(static_cast<TypeCategory>(k)));
    // The message box opens on top of the filter dialog, so its answer is registered from inside
    // the first handler, with the dialog as parent, before Show is clicked.
    test::AnswerNextModal(
        [&message](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          QVERIFY(box);
          message = box->text();
          box->accept();
        },
        dialog);
    QTest::mouseClick(dialog->ShowButton(), Qt::LeftButton);
    QTRY_VERIFY(!message.isEmpty());
    QVERIFY(dialog->isVisible());  // still open, to be corrected
    // The refused dialog is still open and has to be closed here; cancelling it must leave the
    // folder view in place, as checked below.
    dialog->reject();
  });
  QTRY_COMPARE(message, UiString(1637));
  QVERIFY(!page.FlatShown());
}

void FoundPageFilter::SavingOptionsOfferTheReportTickedAtFirst() {
  VolumeState volume;
  {
    CSavingOptionsSheet sheet(volume);
    QCheckBox* box = sheet.LocalPage()->ReportBox();
    QVERIFY(box);
    QCOMPARE(box->text(), UiString(1612));
    QVERIFY(box->isChecked());
  }
  // Settings handed to the sheet override the ticked default: with ReportOffered set and
  // WriteReport at 0, the box starts unticked.
  SaveSettings unticked;
  unticked.ReportOffered = true;
  unticked.WriteReport = 0;
  CSavingOptionsSheet again(volume, nullptr, unticked);
  QVERIFY(!again.LocalPage()->ReportBox()->isChecked());
}

QTEST_MAIN(FoundPageFilter)
#include "test_found_page_filter.moc"
