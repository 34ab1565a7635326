// Benchmark of the found-data page over a tree of 1,000,000 items built in memory through the
// engine's tree functions: 100,000 folders (one of them with 100,000 files), long names.
// Prints the time to open the page, to list and to sort the big folder, to tick the root (with
// the recount) and of one Find Next over the whole tree, and the page's share of the peak memory
// in bytes per item; then the time of Space on every row of the big folder after Ctrl+A.
// Then a filter over the whole tree (pictures of at least 50 KB) confirmed in the filter
// dialog, until the flat view of every match is painted, and Tick all shown over it.
// Targets: open < 1 s, list and sort < 200 ms each, tick and Space < 100 ms, Find Next < 100 ms,
// at most 40 bytes per item, the filter with its flat view < 200 ms.
// Usage: QT_QPA_PLATFORM=offscreen build/found_page_bench
// Instruction counts per phase (open, listing, sort, findnext), one callgrind.out.N each:
//   QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --instr-atstart=no build/found_page_bench
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <string>

// Under valgrind --tool=callgrind --instr-atstart=no each phase below is dumped on its own
// (callgrind.out.PID.N named by the phase), so instruction counts can be compared per phase.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PHASE_BEGIN()              \
  CALLGRIND_START_INSTRUMENTATION; \
  CALLGRIND_ZERO_STATS
#define PHASE_END(name)          \
  CALLGRIND_DUMP_STATS_AT(name); \
  CALLGRIND_STOP_INSTRUMENTATION
#else
#define PHASE_BEGIN()
#define PHASE_END(name)
#endif

#include "ui/data_found_dialog.h"
#include "ui/filter_dialog.h"
#include "ui/flat_view_model.h"
#include "ui/found_models.h"
#include "ui/hover_button.h"
#include "ui/tx_list_ctrl.h"
#include "volume/find_search.h"
#include "volume/recovered_item.h"
#include "volume/tree_index.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t kTopFolders = 1000;
constexpr std::uint32_t kSubFolders = 99;  // per top folder: 100,000 folders in all
constexpr std::uint32_t kBigFolderFiles = 100000;
constexpr std::uint32_t kItems = 1000000;
constexpr std::uint32_t kBigFolderKey = 101;  // the first subfolder of the first top folder

std::u16string LongName(const char* kind, std::uint32_t n) {
  const std::string text =
      std::string(kind) + " with a long name, as people keep them " + std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

RecoveredItem* MakeItem(Recovery& recovery, std::uint32_t key, std::uint32_t parentKey,
                        std::u16string name, bool folder, std::uint64_t size) {
  RecoveredItem* item = recovery.Tree.NewItem();
  item->Key = key;
  item->ParentKey = parentKey;
  recovery.Tree.SetName(*item, std::move(name));
  item->Flags = folder ? Folder : 0;
  item->Size = size;
  item->CreationDate = item->AccessDate =
      static_cast<std::uint16_t>((44 << 9) | (3 << 5) | (1 + key % 28));
  return item;
}

// Builds the tree as a scan does: folders by key through the folder index, every item attached
// under its parent's key, orphans adopted, the index freed.
void BuildTree(Recovery& recovery) {
  recovery.Tree.RootItem = MakeItem(recovery, 2, 2, u".", true, 0);
  recovery.Tree.RootItem->Flags = InUse | Folder;
  recovery.Tree.FindOrAddFolder(recovery.Tree.RootItem);
  std::uint32_t key = 100;
  std::uint32_t items = 0;
  std::vector<std::uint32_t> folderKeys;
  folderKeys.reserve(kTopFolders * (kSubFolders + 1));
  for (std::uint32_t t = 0; t < kTopFolders; ++t) {
    const std::uint32_t top = key++;
    RecoveredItem* folder =
        recovery.Tree.FindOrAddFolder(MakeItem(recovery, top, 2, LongName("Folder", t), true, 0));
    recovery.Tree.AttachItem(folder);
    folderKeys.push_back(top);
    ++items;
    for (std::uint32_t s = 0; s < kSubFolders; ++s) {
      const std::uint32_t sub = key++;
      recovery.Tree.AttachItem(recovery.Tree.FindOrAddFolder(
          MakeItem(recovery, sub, top, LongName("Subfolder", s), true, 0)));
      folderKeys.push_back(sub);
      ++items;
    }
  }
  // The big folder, then the rest spread evenly; one file at the end matches the Find pattern.
  const std::uint32_t big = folderKeys[1];
  // Attached first, listed last: the depth-first walk reaches it at its very end.
  recovery.Tree.AttachItem(MakeItem(recovery, key++, big, u"the-one-to-find.txt", false, 42));
  ++items;
  for (std::uint32_t f = 0; f < kBigFolderFiles - 1; ++f, ++items) {
    recovery.Tree.AttachItem(MakeItem(recovery, key++, big, LongName("Document", f) + u".doc",
                                      false, (f * 7919ull) % 5000000));
  }
  for (std::uint32_t f = 0; items < kItems; ++f, ++items) {
    recovery.Tree.AttachItem(MakeItem(recovery, key++, folderKeys[f % folderKeys.size()],
                                      LongName("Picture", f) + u".jpg", false, 1000 + f % 100000));
  }
  recovery.Tree.AdoptOrphanFolders();
  recovery.Tree.FreeFolderIndex();
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Recovery recovery;
  {
    // Warm up Qt's own caches (fonts, styles, icons) on a tiny tree.
    recovery.Tree.RootItem = MakeItem(recovery, 2, 2, u".", true, 0);
    ui::CVelmoraDataFoundDialog warm(recovery);
    warm.show();
    QApplication::processEvents();
    warm.done(0);
    recovery.Tree.FreeWholeTree();
  }

  auto start = Clock::now();
  BuildTree(recovery);
  std::printf("tree of %u items built in %.0f ms\n", kItems, Ms(start));
  const long before = PeakKb();

  PHASE_BEGIN();
  start = Clock::now();
  auto page = std::make_unique<ui::CVelmoraDataFoundDialog>(recovery);
  page->show();
  QApplication::processEvents();
  PHASE_END("open");
  const double openMs = Ms(start);
  std::printf(
      "page opens (index, totals, tree, root listed and painted): %.1f ms  (target < 1000)\n",
      openMs);

  ui::FolderTreeModel* tree = page->TreeModel();
  const QModelIndex root = tree->index(0, 0);
  QModelIndex bigFolder;
  for (int t = 0; t < tree->rowCount(root) && !bigFolder.isValid(); ++t) {
    const QModelIndex top = tree->index(t, 0, root);
    for (int s = 0; s < tree->rowCount(top); ++s) {
      const QModelIndex sub = tree->index(s, 0, top);
      if (reinterpret_cast<const RecoveredItem*>(sub.data(ui::kItemRole).value<quintptr>())->Key ==
          kBigFolderKey) {
        bigFolder = sub;
        break;
      }
    }
  }
  PHASE_BEGIN();
  start = Clock::now();
  emit page->Tree()->clicked(bigFolder);
  page->List()->viewport()->repaint();
  PHASE_END("listing");
  std::printf("listing the folder of %d files: %.1f ms  (target < 200)\n",
              page->ListModel()->rowCount(), Ms(start));

  PHASE_BEGIN();
  start = Clock::now();
  emit page->List()->header()->sectionClicked(1);
  page->List()->viewport()->repaint();
  PHASE_END("sort");
  std::printf("sorting it by size: %.1f ms  (target < 200)\n", Ms(start));

  start = Clock::now();
  tree->setData(root, Qt::Checked, Qt::CheckStateRole);
  page->Tree()->viewport()->repaint();
  std::printf(
      "ticking the root with the recount (%u files, %u folders ticked): %.1f ms  (target < 100)\n",
      recovery.Tree.Totals.SelectedFiles, recovery.Tree.Totals.SelectedFolders, Ms(start));

  const long after = PeakKb();
  std::printf(
      "peak memory added by the page (open, listed, sorted, ticked): %.1f bytes per item  (target "
      "<= 40)\n",
      static_cast<double>(after - before) * 1024.0 / kItems);

  // Ctrl+A and Space in the big folder: every row given one mark in one go, then back.
  page->List()->setFocus();
  page->List()->selectAll();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  start = Clock::now();
  QApplication::sendEvent(page->List(), &space);
  page->List()->viewport()->repaint();
  std::printf("Space on all %d selected rows: %.1f ms  (target < 100)\n",
              page->ListModel()->rowCount(), Ms(start));
  QApplication::sendEvent(page->List(), &space);
  page->List()->clearSelection();

  // As after a Find whose criteria match only the item the walk reaches last.
  recovery.Tree.Find.FindPattern = u"the-one-to-find*";
  recovery.Tree.Find.FindMatchCase = recovery.Tree.Find.FindSizeOn = recovery.Tree.Find.FindDateOn =
      false;
  recovery.Tree.Find.StartFindSeries();
  page->FindNextButton()->setEnabled(true);
  PHASE_BEGIN();
  start = Clock::now();
  page->OnFindNext();
  page->List()->viewport()->repaint();
  PHASE_END("findnext");
  std::printf("Find Next over the whole tree, with the report (%s): %.1f ms  (target < 100)\n",
              recovery.Tree.Find.LastFoundItem ? "found the last item" : "nothing found",
              Ms(start));

  // The filter, confirmed in its dialog: from the click on Show all matching files until the
  // flat view is painted.
  tree->setData(root, Qt::Unchecked, Qt::CheckStateRole);  // nothing ticked before the filter
  Clock::time_point filterStart;
  QTimer::singleShot(0, [&filterStart] {
    auto* dialog = qobject_cast<ui::CFilterDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (int k = 0; k < kTypeCategoryCount; ++k) {
      dialog->TypeBox(static_cast<TypeCategory>(k))->setChecked(k == 0);
    }
    dialog->MinSizeBox()->setChecked(true);
    dialog->MinSizeKb()->setValue(50);
    filterStart = Clock::now();
    dialog->ShowButton()->click();
  });
  page->OnFilter();
  page->List()->viewport()->repaint();
  std::printf(
      "filter over the whole tree with the flat view filled (%d files): %.1f ms  (target "
      "< 200)\n",
      page->FlatModel()->rowCount(), Ms(filterStart));
  start = Clock::now();
  page->TickShownButton()->click();
  page->List()->viewport()->repaint();
  std::printf("Tick all shown (%u files ticked): %.1f ms\n", recovery.Tree.Totals.SelectedFiles,
              Ms(start));
  start = Clock::now();
  emit page->List()->header()->sectionClicked(ui::FlatViewModel::Path);
  page->List()->viewport()->repaint();
  std::printf("sorting the flat view by path: %.1f ms\n", Ms(start));

  // The engine's part of a tick alone, on an index of its own.
  TreeIndex rulesIndex(recovery.Tree.RootItem, kItems, 100000);
  TreeSelection ticks(rulesIndex, recovery.Tree.Totals);
  ticks.TickTreeNode(0);  // the page left the root ticked
  start = Clock::now();
  ticks.TickTreeNode(0);
  std::printf("the tick rules alone on the root: %.1f ms;", Ms(start));
  start = Clock::now();
  ticks.Recount();
  std::printf(" the recount alone: %.1f ms\n", Ms(start));
  page->done(0);
  page.reset();
  recovery.Tree.FreeWholeTree();
  return 0;
}
