// The found-data page's two models on their own, over trees scanned from fixture images, each
// watched by QAbstractItemModelTester: the folder tree walked and expanded, the list shown for
// every folder and sorted by each column both ways, ticks through setData announced to the views,
// and resets.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "found_tree_support.h"
#include "gui_test_support.h"
#include "item_view_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/found_models.h"
#include "volume/recovered_item.h"
#include "volume/tree_index.h"
#include "volume/tree_selection.h"
#include "worker/worker_page.h"

using namespace velmora;
using namespace velmora::ui;
using velmora::test::ChildNamed;

namespace {

RecoveredItem* ItemOf(const QModelIndex& index) {
  return reinterpret_cast<RecoveredItem*>(index.data(kItemRole).value<quintptr>());
}

// Both models over the scanned tree, ticking as the found-data page does: the tick rules of
// TreeSelection, then the models told what changed. The view only says which folders are
// expanded.
struct Found {
  TreeIndex index;
  TreeSelection ticks;
  QTreeView view;
  std::unique_ptr<FolderTreeModel> tree;
  std::unique_ptr<FolderListModel> list;
  std::unique_ptr<QAbstractItemModelTester> treeTester, listTester;

  explicit Found(Recovery& recovery)
      : index(recovery.Tree.RootItem), ticks(index, recovery.Tree.Totals) {
    const auto expanded = [this](const QModelIndex& at) { return view.isExpanded(at); };
    tree = std::make_unique<FolderTreeModel>(index, [this, expanded](std::uint32_t node) {
      const auto changes = ticks.TickTreeNode(node);
      tree->StatesChanged(changes.changedNodes, changes.changedSubtree, expanded);
      list->ChecksChanged(list->RowOf(index.Node(node).item));
    });
    list = std::make_unique<FolderListModel>(index, recovery.Tree.Find, [this, expanded](int row) {
      const auto changes = ticks.TickListItem(list->Folder(), list->ItemAt(row));
      list->ChecksChanged(row);
      tree->StatesChanged(changes.changedNodes, changes.changedSubtree, expanded);
    });
    treeTester = std::make_unique<QAbstractItemModelTester>(
        tree.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    listTester = std::make_unique<QAbstractItemModelTester>(
        list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.setModel(tree.get());
  }

  // The tree index of a "/"-separated folder path ("" is the root).
  QModelIndex TreeIndexOf(const QString& path) const {
    QModelIndex at = tree->index(0, 0);
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      at = ChildNamed(tree.get(), at, name);
    }
    return at;
  }
};

// The folders below `folder`, by their sibling links.
std::vector<RecoveredItem*> ChildFolders(const RecoveredItem* folder) {
  std::vector<RecoveredItem*> out;
  for (RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
    if (c->IsFolder()) out.push_back(c);
  }
  return out;
}

// Every index the tree view shows: the root and the children of each expanded folder.
QModelIndexList Shown(const Found& f) {
  QModelIndexList shown{f.tree->index(0, 0)};
  for (qsizetype k = 0; k < shown.size(); ++k) {
    const QModelIndex at = shown[k];
    if (!f.view.isExpanded(at)) continue;
    for (int row = 0; row < f.tree->rowCount(at); ++row) shown.push_back(f.tree->index(row, 0, at));
  }
  return shown;
}

// dataChanged ranges a model sent, by parent.
struct Announced {
  explicit Announced(QAbstractItemModel* model) {
    QObject::connect(model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& top, const QModelIndex& bottom) {
                       QCOMPARE(top.parent(), bottom.parent());
                       ranges.push_back({top.parent(), top.row(), bottom.row()});
                     });
  }
  bool Covers(const QModelIndex& at) const {
    return std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) {
      return r.parent == at.parent() && r.top <= at.row() && at.row() <= r.bottom;
    });
  }
  struct Range {
    QPersistentModelIndex parent;
    int top, bottom;
  };
  std::vector<Range> ranges;
};

void ImageRows() {
  QTest::addColumn<QString>("image");
  for (const char* image : {"fat32.img", "ntfs.img", "found.img"}) {
    QTest::newRow(image) << QString::fromLatin1(image);
  }
}

}  // namespace

class FoundModelsTest : public QObject {
  Q_OBJECT

 private slots:
  // Every folder of the scanned tree is one row of the tree model, under its parent's row, and
  // nothing else is: walked through index() and parent(), then expanded in a view.
  void TreeHoldsEveryFolderOnce_data() { ImageRows(); }
  void TreeHoldsEveryFolderOnce() {
    Recovery recovery;
    QFETCH(QString, image);
    QVERIFY(test::ScanFixture(recovery, image));
    Found f(recovery);
    QCOMPARE(f.tree->rowCount(), 1);
    QCOMPARE(f.tree->columnCount(), 1);
    const QModelIndex root = f.tree->index(0, 0);
    QCOMPARE(ItemOf(root), recovery.Tree.RootItem);
    QVERIFY(!f.tree->index(1, 0).isValid());
    QVERIFY(!f.tree->index(0, 1).isValid());

    std::set<const RecoveredItem*> reached{recovery.Tree.RootItem};
    std::vector<QModelIndex> pending{root};
    while (!pending.empty()) {
      const QModelIndex at = pending.back();
      pending.pop_back();
      const RecoveredItem* folder = ItemOf(at);
      QCOMPARE(f.tree->IndexOfNode(FolderTreeModel::NodeOfIndex(at)), at);
      // The same child folders as the sibling chain holds, in its order.
      std::vector<RecoveredItem*> rows;
      for (int row = 0; row < f.tree->rowCount(at); ++row) {
        const QModelIndex child = f.tree->index(row, 0, at);
        QVERIFY(child.isValid());
        QCOMPARE(child.parent(), at);
        QCOMPARE(child.row(), row);
        RecoveredItem* item = ItemOf(child);
        QVERIFY(item->IsFolder());
        QCOMPARE(item->Parent, folder);
        QCOMPARE(child.data().toString(),
                 QString::fromUtf16(item->Name.data(), static_cast<qsizetype>(item->Name.size())));
        QVERIFY2(reached.insert(item).second, "a folder reached twice");
        rows.push_back(item);
        pending.push_back(child);
      }
      QVERIFY(!f.tree->index(f.tree->rowCount(at), 0, at).isValid());
      QVERIFY(rows == ChildFolders(folder));
    }
    QCOMPARE(reached.size(), static_cast<std::size_t>(f.index.NodeCount()));
    QVERIFY(reached.size() > 3);

    f.view.expandAll();
    QCOMPARE(Shown(f).size(), static_cast<qsizetype>(f.index.NodeCount()));
    f.view.collapseAll();
    QCOMPARE(Shown(f).size(), 1);
  }

  // The list shows each folder's children in sibling order, and sorts them by every column both
  // ways: sizes and names in order, the same rows, and persistent indexes (a view's selection)
  // still on their items.
  void ListShowsEachFolderAndSorts_data() { ImageRows(); }
  void ListShowsEachFolderAndSorts() {
    Recovery recovery;
    QFETCH(QString, image);
    QVERIFY(test::ScanFixture(recovery, image));
    Found f(recovery);
    QCOMPARE(f.list->rowCount(), 0);
    std::uint32_t widest = 0;
    for (std::uint32_t node = 0; node < f.index.NodeCount(); ++node) {
      QSignalSpy reset(f.list.get(), &QAbstractItemModel::modelReset);
      f.list->ShowFolder(node);
      QCOMPARE(reset.size(), 1);
      QCOMPARE(f.list->Folder(), node);
      std::vector<RecoveredItem*> chain;
      for (RecoveredItem* c = f.index.Node(node).item->FirstChild; c; c = c->NextSibling) {
        chain.push_back(c);
      }
      QCOMPARE(f.list->rowCount(), static_cast<int>(chain.size()));
      for (int row = 0; row < f.list->rowCount(); ++row) {
        QCOMPARE(ItemOf(f.list->index(row, 0)), chain[static_cast<std::size_t>(row)]);
        QCOMPARE(f.list->RowOf(chain[static_cast<std::size_t>(row)]), row);
      }
      if (chain.size() > f.index.Children(widest).size()) widest = node;
    }
    f.list->ShowFolder(widest);
    const int rows = f.list->rowCount();
    QVERIFY(rows >= 3);
    QCOMPARE(f.list->columnCount(), 6);
    std::vector<RecoveredItem*> unsorted;
    for (int row = 0; row < rows; ++row) unsorted.push_back(f.list->ItemAt(row));
    std::sort(unsorted.begin(), unsorted.end());

    for (int column = 0; column < 6; ++column) {
      for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const QString what =
            QStringLiteral("column %1 %2")
                .arg(column)
                .arg(order == Qt::AscendingOrder ? QStringLiteral("up") : QStringLiteral("down"));
        std::vector<QPersistentModelIndex> kept;
        std::vector<RecoveredItem*> keptItems;
        for (int row = 0; row < rows; row += 2) {
          kept.emplace_back(f.list->index(row, row % 5));
          keptItems.push_back(f.list->ItemAt(row));
        }
        f.list->sort(column, order);
        for (std::size_t k = 0; k < kept.size(); ++k) {
          QVERIFY2(kept[k].isValid(), qPrintable(what));
          QVERIFY2(ItemOf(kept[k]) == keptItems[k], qPrintable(what));
        }
        std::vector<RecoveredItem*> sorted;
        for (int row = 0; row < rows; ++row) sorted.push_back(f.list->ItemAt(row));
        for (int row = 1; row < rows; ++row) {
          const RecoveredItem* a = sorted[static_cast<std::size_t>(row - 1)];
          const RecoveredItem* b = sorted[static_cast<std::size_t>(row)];
          const bool up = order == Qt::AscendingOrder;
          if (column == 0) {
            const int c =
                f.list->index(row - 1, 0)
                    .data()
                    .toString()
                    .compare(f.list->index(row, 0).data().toString(), Qt::CaseInsensitive);
            QVERIFY2(up ? c <= 0 : c >= 0, qPrintable(what));
          } else if (column == 1) {
            QVERIFY2(up ? a->Size <= b->Size : a->Size >= b->Size, qPrintable(what));
          } else if (column == 5) {
            QVERIFY2(up ? a->ModifiedTime <= b->ModifiedTime : a->ModifiedTime >= b->ModifiedTime,
                     qPrintable(what));
          }
        }
        std::sort(sorted.begin(), sorted.end());
        QVERIFY2(sorted == unsorted, qPrintable(what));  // the same rows, each once
      }
    }
    // A column the list does not have changes nothing.
    std::vector<RecoveredItem*> before;
    for (int row = 0; row < rows; ++row) before.push_back(f.list->ItemAt(row));
    for (const int column : {-1, 5}) {
      f.list->sort(column, Qt::DescendingOrder);
      for (int row = 0; row < rows; ++row) {
        QCOMPARE(f.list->ItemAt(row), before[static_cast<std::size_t>(row)]);
      }
    }
  }

  // Ticks in either model through setData on the check state: afterwards each model reads the
  // new marks, every check state a view shows that changed was announced, and nothing below a
  // collapsed folder was (the view asks for those when it expands them).
  void TicksAreReadAndAnnounced() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("fat32.img")));
    Found f(recovery);
    f.view.expandAll();
    f.view.collapse(f.TreeIndexOf(QStringLiteral("Archive 2024/Taxes")));
    f.view.collapse(f.TreeIndexOf(QStringLiteral("Users/Jane Doe/Documents")));

    struct Step {
      bool inTree;                 // a tick in the tree, or in the list
      QString listed;              // the folder the list shows
      QString ticked;              // folder path in the tree, or name of a row of the list
      Qt::CheckState listedState;  // the tree's state of `listed` afterwards
      Qt::CheckState rootState;
    };
    const QString archive = QStringLiteral("Archive 2024");
    const QString taxes = QStringLiteral("Archive 2024/Taxes");
    const QString receipts = QStringLiteral("Archive 2024/Taxes/Receipts");
    const std::vector<Step> steps = {
        {false, archive, QStringLiteral("Summary.txt"), Qt::PartiallyChecked, Qt::PartiallyChecked},
        {false, archive, QStringLiteral("Taxes"), Qt::Checked, Qt::PartiallyChecked},
        {false, archive, QStringLiteral("Summary.txt"), Qt::PartiallyChecked, Qt::PartiallyChecked},
        // A partly ticked folder ticked in the tree unticks with all it holds.
        {true, archive, archive, Qt::Unchecked, Qt::Unchecked},
        // Receipts lies below the collapsed Taxes: not announced, but read as ticked.
        {true, receipts, archive, Qt::Checked, Qt::PartiallyChecked},
        {true, receipts, QStringLiteral("Users/Jane Doe"), Qt::Checked, Qt::PartiallyChecked},
        // Users holds a ticked folder, so this unticks it: Documents, two levels down and shown
        // (Jane Doe is expanded), changes too.
        {true, receipts, QStringLiteral("Users"), Qt::Checked, Qt::PartiallyChecked},
        {false, QString(), QStringLiteral("Data"), Qt::PartiallyChecked, Qt::PartiallyChecked},
        {true, taxes, taxes, Qt::Unchecked, Qt::PartiallyChecked},
        {true, taxes, taxes, Qt::Checked, Qt::PartiallyChecked},
    };
    for (std::size_t n = 0; n < steps.size(); ++n) {
      const Step& s = steps[n];
      const QString what = QStringLiteral("step %1: %2").arg(n).arg(s.ticked);
      const QModelIndex listedAt = f.TreeIndexOf(s.listed);
      QVERIFY2(listedAt.isValid(), qPrintable(what));
      f.list->ShowFolder(FolderTreeModel::NodeOfIndex(listedAt));

      const QModelIndexList shown = Shown(f);
      std::vector<QVariant> treeBefore, listBefore;
      for (const QModelIndex& at : shown) treeBefore.push_back(at.data(Qt::CheckStateRole));
      for (int row = 0; row < f.list->rowCount(); ++row) {
        listBefore.push_back(f.list->index(row, 0).data(Qt::CheckStateRole));
      }
      Announced treeSaid(f.tree.get()), listSaid(f.list.get());

      const QModelIndex target =
          s.inTree ? f.TreeIndexOf(s.ticked) : ChildNamed(f.list.get(), {}, s.ticked);
      QVERIFY2(target.isValid(), qPrintable(what));
      QAbstractItemModel* model = s.inTree ? static_cast<QAbstractItemModel*>(f.tree.get())
                                           : static_cast<QAbstractItemModel*>(f.list.get());
      const bool wasTicked = ItemOf(target)->CheckMark != 0;
      QVERIFY2(model->setData(target, wasTicked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole),
               qPrintable(what));
      QVERIFY2((ItemOf(target)->CheckMark != 0) != wasTicked, qPrintable(what));

      for (qsizetype k = 0; k < shown.size(); ++k) {
        if (shown[k].data(Qt::CheckStateRole) == treeBefore[static_cast<std::size_t>(k)]) continue;
        QVERIFY2(treeSaid.Covers(shown[k]),
                 qPrintable(what + QStringLiteral(", tree row not announced: ") +
                            shown[k].data().toString()));
      }
      for (const auto& range : treeSaid.ranges) {
        QVERIFY2(!range.parent.isValid() || f.view.isExpanded(range.parent),
                 qPrintable(what + QStringLiteral(", announced below a collapsed folder")));
      }
      for (int row = 0; row < f.list->rowCount(); ++row) {
        const QModelIndex at = f.list->index(row, 0);
        QCOMPARE(at.data(Qt::CheckStateRole).value<Qt::CheckState>(),
                 f.list->ItemAt(row)->CheckMark != 0 ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(at.data(kStateIndexRole).toInt(), f.list->ItemAt(row)->CheckMark != 0 ? 4 : 1);
        if (at.data(Qt::CheckStateRole) == listBefore[static_cast<std::size_t>(row)]) continue;
        QVERIFY2(
            listSaid.Covers(at),
            qPrintable(what + QStringLiteral(", list row not announced: ") + at.data().toString()));
      }
      QCOMPARE(listedAt.data(Qt::CheckStateRole).value<Qt::CheckState>(), s.listedState);
      QCOMPARE(f.tree->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), s.rootState);
    }
    // Only the check box of the name column takes a tick.
    f.list->ShowFolder(0);
    QVERIFY(!f.list->setData(f.list->index(0, 1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!f.list->setData(f.list->index(0, 0), QStringLiteral("x"), Qt::EditRole));
    QVERIFY(!f.tree->setData(f.tree->index(0, 0), QStringLiteral("x"), Qt::EditRole));
    QVERIFY(f.list->flags(f.list->index(0, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(f.list->flags(f.list->index(0, 1)) & Qt::ItemIsUserCheckable));
  }

  // Showing another folder resets the list: persistent indexes into the old rows go invalid.
  // A tree with nothing below the root, or no tree at all, gives models without rows.
  void ResetsAndEmptyTrees() {
    Recovery recovery;
    QVERIFY(test::ScanFixture(recovery, QStringLiteral("found.img")));
    {
      Found f(recovery);
      f.list->ShowFolder(0);
      QVERIFY(f.list->rowCount() > 0);
      const QPersistentModelIndex old = f.list->index(0, 0);
      const QModelIndex pictures = f.TreeIndexOf(QStringLiteral("Pictures"));
      QVERIFY(pictures.isValid());
      f.list->ShowFolder(FolderTreeModel::NodeOfIndex(pictures));
      QVERIFY(!old.isValid());
      QCOMPARE(f.list->rowCount(), 4);
      QSignalSpy reset(f.list.get(), &QAbstractItemModel::modelReset);
      f.list->ShowFolder(0);
      f.list->ShowFolder(0);  // the same folder again: a reset each time, with its rows
      QCOMPARE(reset.size(), 2);
      QVERIFY(f.list->rowCount() > 0);
    }
    CloseVolume(recovery);
    recovery.Tree.RootItem = recovery.Tree.NewItem();
    recovery.Tree.SetName(*recovery.Tree.RootItem, u".");
    recovery.Tree.RootItem->Flags = InUse | Folder;
    {
      Found f(recovery);
      QCOMPARE(f.tree->rowCount(), 1);
      QCOMPARE(f.tree->rowCount(f.tree->index(0, 0)), 0);
      f.list->ShowFolder(0);
      QCOMPARE(f.list->rowCount(), 0);
      f.list->sort(1, Qt::DescendingOrder);
      f.list->ChecksChanged(-1);
      QCOMPARE(f.list->rowCount(), 0);
    }
    recovery.Tree.FreeWholeTree();
    recovery.Tree.RootItem = nullptr;
    {
      Found f(recovery);
      QCOMPARE(f.tree->rowCount(), 0);
      QVERIFY(!f.tree->index(0, 0).isValid());
      QVERIFY(!f.tree->IndexOfNode(0).isValid());
    }
  }
};

QTEST_MAIN(FoundModelsTest)
#include "test_found_models.moc"
