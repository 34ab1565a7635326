// A saved scan on the pages: saved from the found-data page with its ticks and opened from the
// drive page, it shows the same folders, rows, check images and counts; without its source it
// can be browsed, says why previews and saving are not offered, and takes the source pointed to.
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "found_tree_support.h"
#include "gui_test_support.h"
#include "item_view_support.h"
#include "saved_scan/scan_file.h"
#include "saved_scan/scan_source.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "ui/found_models.h"
#include "ui/recovery_wizard.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "wizard_support.h"
#include "worker/worker_page.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

bool ScanPath(Recovery& recovery, const std::string& path) {
  if (!OpenLogicalDrive(recovery, path).Ok()) return false;
  SilentPage page;
  page.WorkerActive = 1;
  ScanJob(recovery, 1, page);
  page.WorkerActive = 0;
  return recovery.Tree.RootItem != nullptr;
}

void ClickCheck(QAbstractItemView* view, const QModelIndex& index) {
  view->scrollTo(index);
  const QStyleOptionViewItem option = test::OptionFor(view, index);
  const QRect box =
      view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

// Every folder of the tree with its check image, and every row of its list, column by column
// with the row's tick: what the user sees of the whole tree.
QStringList Shown(CVelmoraDataFoundDialog& page) {
  QStringList lines;
  FolderTreeModel* tree = page.TreeModel();
  FolderListModel* list = page.ListModel();
  std::vector<QModelIndex> pending{tree->index(0, 0)};
  while (!pending.empty()) {
    const QModelIndex folder = pending.back();
    pending.pop_back();
    lines << QStringLiteral("folder %1 state %2 check %3")
                 .arg(folder.data().toString())
                 .arg(folder.data(kStateIndexRole).toInt())
                 .arg(folder.data(Qt::CheckStateRole).toInt());
    list->ShowFolder(FolderTreeModel::NodeOfIndex(folder));
    for (int row = 0; row < list->rowCount(); ++row) {
      QString line = QStringLiteral("  row");
      for (int column = 0; column < list->columnCount(); ++column) {
        line += QLatin1Char('|') + list->index(row, column).data().toString();
      }
      line += QStringLiteral("|tick %1").arg(list->index(row, 0).data(Qt::CheckStateRole).toInt());
      lines << line;
    }
    for (int child = tree->rowCount(folder) - 1; child >= 0; --child) {
      pending.push_back(tree->index(child, 0, folder));
    }
  }
  for (const char* label : {"totalFiles", "totalFolders", "totalData", "selectedFiles",
                            "selectedFolders", "selectedData"}) {
    lines << page.findChild<QLabel*>(QString::fromLatin1(label))->text();
  }
  return lines;
}

// Opens the saved scan at `path` from a drive page over `recovery`, as "Open scan..." does
// once the file is chosen.
ScanRecord OpenFromDrivePage(Recovery& recovery, const QString& path, const QString& machine) {
  DriveListState shared;
  shared.Roots = test::EmptyMachine(machine);
  CDriveSelectDialog drives(recovery, shared);
  [&] {
    QVERIFY(drives.OpenScanFile(path));
    QCOMPARE(drives.End(), CDriveSelectDialog::Ending::OpenScan);
  }();
  return drives.OpenedScan();
}

class TestSavedScanPage : public QObject {
  Q_OBJECT

 private slots:
  void reopenedScanShowsTheSameFoldersRowsAndTicks() {
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("ntfs.img"));
    QVERIFY(QFile::copy(test::FixturePath(QStringLiteral("ntfs.img")), image));
    Recovery scanned;
    QVERIFY(ScanPath(scanned, image.toStdString()));
    CVelmoraDataFoundDialog first(scanned);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    // A folder ticked whole in the tree, one row of another folder in the list.
    const QModelIndex root = first.TreeModel()->index(0, 0);
    first.Tree()->expand(root);
    ClickCheck(first.Tree(), first.TreeModel()->index(1, 0, root));
    first.Tree()->setCurrentIndex(first.TreeModel()->index(2, 0, root));
    QTest::qWait(0);
    ClickCheck(first.List(), first.ListModel()->index(0, 0));
    QVERIFY(first.SaveButton()->isEnabled());
    const QStringList before = Shown(first);
    QVERIFY(before.join(QLatin1Char('\n')).contains(QStringLiteral("|tick 2")));
    QVERIFY(before.join(QLatin1Char('\n')).contains(QStringLiteral("state 2")));

    const QString saved = folder.filePath(QStringLiteral("ntfs"));  // the extension is added
    QString told;
    test::AnswerNextModal(
        [&told](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          QVERIFY(box);
          told = box->text();
          box->accept();
        },
        &first);
    QVERIFY(first.SaveScanButton()->isEnabled());
    QVERIFY(first.SaveScanTo(saved));
    const QString file = saved + QString::fromLatin1(kSavedScanExtension);
    QCOMPARE(told, UiFormat(1581, file));

    Recovery reopened;
    const ScanRecord record =
        OpenFromDrivePage(reopened, file, folder.filePath(QStringLiteral("m")));
    CVelmoraDataFoundDialog second(reopened);
    second.SetScanRecord(record);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(Shown(second), before);
    QVERIFY(second.SaveButton()->isEnabled());
    QVERIFY(second.SourceNote()->isHidden());
    QVERIFY(second.LocateSourceButton()->isHidden());
  }

  void sourceMissingIsBrowsedAndLocated() {
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("fat16.img"));
    QVERIFY(QFile::copy(test::FixturePath(QStringLiteral("fat16.img")), image));
    Recovery scanned;
    QVERIFY(ScanPath(scanned, image.toStdString()));
    SavedScanInfo info;
    QVERIFY(DescribeScan(scanned, info));
    const QString file = folder.filePath(QStringLiteral("fat16.velmora-scan"));
    QVERIFY(WriteSavedScan(file.toStdString(), scanned.Tree, info).empty());
    const QString moved = folder.filePath(QStringLiteral("elsewhere/disk.img"));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("elsewhere")));
    QVERIFY(QFile::rename(image, moved));

    Recovery reopened;
    const ScanRecord record =
        OpenFromDrivePage(reopened, file, folder.filePath(QStringLiteral("m")));
    CVelmoraDataFoundDialog page(reopened);
    page.SetScanRecord(record);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Browsed as scanned, with the reason on the page and a way to point to the source.
    QVERIFY(page.ListModel()->rowCount() > 0);
    const QString why = UiFormat(1579, image);
    QCOMPARE(page.SourceNote()->text(), why);
    QVERIFY(page.SourceNote()->isVisible());
    QVERIFY(page.LocateSourceButton()->isVisible());

    // Save, with a file ticked, says why instead of offering the saving options.
    int file0 = -1;
    for (int row = 0; row < page.ListModel()->rowCount() && file0 < 0; ++row) {
      if (!page.ListModel()->ItemAt(row)->IsFolder()) file0 = row;
    }
    QVERIFY(file0 >= 0);
    ClickCheck(page.List(), page.ListModel()->index(file0, 0));
    QVERIFY(page.SaveButton()->isEnabled());
    QString told;
    const auto answer = [&told](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      told = box->text();
      box->accept();
    };
    test::AnswerNextModal(answer, &page);
    QTest::mouseClick(page.SaveButton(), Qt::LeftButton);
    QTRY_COMPARE(told, UiString(1586) + QLatin1Char('\n') + why);
    QCOMPARE(page.End(), CVelmoraDataFoundDialog::Ending::Exit);

    // Pointed to another volume: still refused; to the moved source: read again.
    told.clear();
    test::AnswerNextModal(answer, &page);
    QVERIFY(!page.LocateSource(test::FixturePath(QStringLiteral("fat32.img"))));
    QCOMPARE(told, UiFormat(1580, test::FixturePath(QStringLiteral("fat32.img"))));
    QVERIFY(page.SourceNote()->isVisible());
    told.clear();
    test::AnswerNextModal(answer, &page);
    QVERIFY(page.LocateSource(moved));
    QCOMPARE(told, UiFormat(1585, moved));
    QVERIFY(page.SourceNote()->isHidden());
    QVERIFY(page.LocateSourceButton()->isHidden());
    QVERIFY(reopened.ContentUnavailable.empty());
    QCOMPARE(reopened.VolumeContext.Partition, scanned.VolumeContext.Partition);
  }

  // Through the wizard: Open scan on the drive page leads to the found-data page over the saved
  // tree, which knows the file it came from (so Locate source is offered), and Exit ends there.
  void wizardGoesFromOpenScanToTheFoundPage() {
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("fat16.img"));
    QVERIFY(QFile::copy(test::FixturePath(QStringLiteral("fat16.img")), image));
    Recovery scanned;
    QVERIFY(ScanPath(scanned, image.toStdString()));
    SavedScanInfo info;
    QVERIFY(DescribeScan(scanned, info));
    const QString file = folder.filePath(QStringLiteral("fat16.velmora-scan"));
    QVERIFY(WriteSavedScan(file.toStdString(), scanned.Tree, info).empty());
    QVERIFY(QFile::remove(image));

    CRecoveryWizard wizard({test::FixturePath(QStringLiteral("fat32.img"))},
                           test::EmptyMachine(folder.filePath(QStringLiteral("m"))));
    bool opened = false, found = false, noteShown = false, locateShown = false;
    int rows = 0;
    test::RunModalScript([&](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->accept();
        return false;
      }
      if (auto* drives = qobject_cast<CDriveSelectDialog*>(modal)) {
        if (!QTest::qWaitFor([&] { return !drives->Entries().empty(); }, 10000)) return true;
        opened = drives->OpenScanFile(file);
        return !opened;
      }
      if (auto* page = qobject_cast<CVelmoraDataFoundDialog*>(modal)) {
        found = true;
        noteShown = page->SourceNote()->isVisible();
        locateShown = page->LocateSourceButton()->isVisible();
        rows = page->ListModel()->rowCount();
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("exit")), Qt::LeftButton);
        return true;
      }
      return false;
    });
    wizard.Start();
    QVERIFY(test::RunWizard(wizard));
    QVERIFY(opened);
    QVERIFY(found);
    QVERIFY(noteShown);
    QVERIFY(locateShown);
    QVERIFY(rows > 0);
  }

  void foreignFileIsRefusedOnTheDrivePage() {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("notes.velmora-scan"));
    QFile text(file);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    Recovery recovery;
    DriveListState shared;
    shared.Roots = test::EmptyMachine(folder.filePath(QStringLiteral("m")));
    CDriveSelectDialog drives(recovery, shared);
    // The page tells too that the made-up machine has no drives, once its list loads.
    QStringList told;
    test::RunModalScript([&told, file](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return false;
      told << box->text();
      box->accept();
      return told.contains(UiFormat(1575, file));
    });
    QVERIFY(!drives.OpenScanFile(file));
    QVERIFY2(told.contains(UiFormat(1575, file)), qPrintable(told.join(QLatin1Char('\n'))));
    QCOMPARE(drives.End(), CDriveSelectDialog::Ending::Exit);
    QCOMPARE(recovery.Tree.RootItem, nullptr);
  }
};

}  // namespace

QTEST_MAIN(TestSavedScanPage)
#include "test_saved_scan_page.moc"
