// What the found-data page runs on without a window: the tree index, the tick rules and their
// counters, the name pattern, the find series, row sorting and the size text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/removable_device.h"
#include "presentation/size_text.h"
#include "scan/recovery.h"
#include "volume/dos_date.h"
#include "volume/find_search.h"
#include "volume/recovered_item.h"
#include "volume/tree_index.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"

namespace velmora {
namespace {

// Builds small trees by hand, without a volume or a scan, for the classes behind the found-data
// page.
class FoundPageTest : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override {
    recovery.Tree.RootItem = recovery.Tree.NewItem();
    recovery.Tree.SetName(*recovery.Tree.RootItem, u".");
    recovery.Tree.RootItem->Flags = InUse | Folder;
    // Starts with the size, date and case criteria off, so a test sets just the ones it is about.
    recovery.Tree.Find.StartFindSeries();
    recovery.Tree.Find.FindSizeOn = recovery.Tree.Find.FindDateOn =
        recovery.Tree.Find.FindMatchCase = false;
  }

  // Appends in sibling order (AttachItemTo prepends, so the chain is rebuilt at the end).
  RecoveredItem* Add(RecoveredItem* parent, std::u16string name, bool folder,
                     std::uint64_t size = 0) {
    // Creates an in-use item and links it as the last child. Parent is set by hand, as
    // AttachItemTo is not used; ticks need it to spread to the ancestors.
    RecoveredItem* item = recovery.Tree.NewItem();
    recovery.Tree.SetName(*item, std::move(name));
    item->Flags = folder ? (Folder | InUse) : InUse;
    item->Size = size;
    item->Parent = parent;
    // Walks the links themselves and not the items, so an empty parent needs no special case: the
    // first null link found, FirstChild or a NextSibling, receives the new item.
    RecoveredItem** link = &parent->FirstChild;
    while (*link) link = &(*link)->NextSibling;
    *link = item;
    return item;
  }
};

// root -> A (a1, a2), B (b1)
class TickTest : public FoundPageTest {
 protected:
  void SetUp() override {
    FoundPageTest::SetUp();
    a = Add(recovery.Tree.RootItem, u"A", true);
    a1 = Add(a, u"a1", false, 100);
    a2 = Add(a, u"a2", false, 200);
    b = Add(recovery.Tree.RootItem, u"B", true);
    b1 = Add(b, u"b1", false, 400);
    // Built after the last Add. A test that adds more items makes its own index, as the recount
    // test does.
    index = std::make_unique<TreeIndex>(recovery.Tree.RootItem);
    // Works on the index above and on the tree's own totals, so the tests read the counters from
    // recovery.Tree.Totals.
    ticks = std::make_unique<TreeSelection>(*index, recovery.Tree.Totals);
  }
  // The argument must be a folder in the index: NodeOf gives nothing for a file, and dereferencing
  // that would be undefined.
  std::uint8_t State(const RecoveredItem* folder) {
    return index->Node(*index->NodeOf(folder)).state;
  }
  std::uint32_t NodeOf(const RecoveredItem* folder) { return *index->NodeOf(folder); }

  RecoveredItem *a, *a1, *a2, *b, *b1;
  std::unique_ptr<TreeIndex> index;
  std::unique_ptr<TreeSelection> ticks;
};

// Nodes stand for folders alone, numbered level by level: the root is 0, A is 1 and B is 2. Files
// appear just in the Children lists, in sibling order.
TEST_F(TickTest, IndexListsFoldersBreadthFirstWithRows) {
  ASSERT_EQ(index->NodeCount(), 3u);
  EXPECT_EQ(index->Node(0).item, recovery.Tree.RootItem);
  EXPECT_EQ(index->Node(0).folderCount, 2u);
  EXPECT_EQ(index->Node(index->ChildFolder(0, 1)).item, b);
  // The row is the folder's place among its parent's children, counted from 0.
  EXPECT_EQ(index->Node(NodeOf(b)).row, 1u);
  EXPECT_EQ(index->Node(NodeOf(b)).parent, 0u);
  const auto children = index->Children(NodeOf(a));
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0], a1);
  EXPECT_EQ(children[1], a2);
  EXPECT_FALSE(index->NodeOf(a1).has_value());
}

// Follows single file ticks upwards: a folder is ticked when everything below it is, partial when
// something is, and the totals move along with each tick.
TEST_F(TickTest, ListTicksSpreadUpAsPartialThenWhole) {
  ticks->TickListItem(NodeOf(a), a1);
  EXPECT_EQ(State(a), kStatePartial);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStatePartial);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 1u);
  // Partly ticked folders count as selected too, here A and the root.
  EXPECT_EQ(recovery.Tree.Totals.SelectedFolders, 2u);
  EXPECT_EQ(recovery.Tree.Totals.SelectedBytes, 100u);
  EXPECT_TRUE(ticks->SaveAllowed());

  ticks->TickListItem(NodeOf(a), a2);
  EXPECT_EQ(State(a), kStateTicked);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStatePartial);

  ticks->TickListItem(NodeOf(b), b1);
  EXPECT_EQ(State(b), kStateTicked);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStateTicked);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 3u);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFolders, 3u);
  // 100 + 200 + 400 bytes.
  EXPECT_EQ(recovery.Tree.Totals.SelectedBytes, 700u);

  // A second tick on the same row takes the mark away, and the root falls back to partial along
  // with A.
  ticks->TickListItem(NodeOf(a), a2);
  EXPECT_EQ(State(a), kStatePartial);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStatePartial);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 2u);
}

TEST_F(TickTest, UntickingTheLastFileClearsTheFolderAndItsAncestors) {
  ticks->TickListItem(NodeOf(a), a1);
  // The first call ticks and the second unticks, which leaves nothing selected below A.
  ticks->TickListItem(NodeOf(a), a1);
  EXPECT_EQ(State(a), kStateUnticked);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStateUnticked);
  // The item's CheckMark and the node's state are kept separately, so both must be cleared, up to
  // the root.
  EXPECT_EQ(a->CheckMark, 0);
  EXPECT_EQ(recovery.Tree.RootItem->CheckMark, 0);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 0u);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFolders, 0u);
  EXPECT_FALSE(ticks->SaveAllowed());
}

TEST_F(TickTest, TickingTheRootTicksEverythingAndUntickingClearsIt) {
  const auto changes = ticks->TickTreeNode(0);
  // changedSubtree names the node below which the display is out of date; 0 is the root, so the
  // whole tree.
  EXPECT_EQ(changes.changedSubtree, 0u);
  for (const RecoveredItem* item : {a, a1, a2, b, b1}) EXPECT_EQ(item->CheckMark, 1);
  EXPECT_EQ(State(a), kStateTicked);
  EXPECT_EQ(State(b), kStateTicked);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 3u);
  // A, B and the root, which counts as a folder itself.
  EXPECT_EQ(recovery.Tree.Totals.SelectedFolders, 3u);
  ticks->TickTreeNode(0);
  for (const RecoveredItem* item : {recovery.Tree.RootItem, a, a1, a2, b, b1})
    EXPECT_EQ(item->CheckMark, 0);
  EXPECT_EQ(State(b), kStateUnticked);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 0u);
}

// Unlike TickListItem, MarkListItems sets a given mark and does not toggle. A, partly ticked
// beforehand, must end up ticked and not cleared.
TEST_F(TickTest, MarkingSeveralRowsAtOnceGivesThemAllTheOneMark) {
  ticks->TickListItem(NodeOf(a), a1);  // a partly ticked before
  RecoveredItem* const rows[] = {a, b};
  auto changes = ticks->MarkListItems(0, rows, 1);
  // Two folders changed: everything below the listed folder is to be redrawn.
  EXPECT_EQ(changes.changedSubtree, 0u);
  for (const RecoveredItem* item : {recovery.Tree.RootItem, a, a1, a2, b, b1})
    EXPECT_EQ(item->CheckMark, 1);
  EXPECT_EQ(State(a), kStateTicked);
  EXPECT_EQ(State(b), kStateTicked);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStateTicked);
  // a1 was counted before the call and must not be counted twice.
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 3u);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFolders, 3u);

  // One row: only its folder's subtree; a row that has the mark already stays as it is.
  RecoveredItem* const onlyB[] = {b};
  changes = ticks->MarkListItems(0, onlyB, 0);
  EXPECT_EQ(changes.changedSubtree, NodeOf(b));
  EXPECT_EQ(State(recovery.Tree.RootItem), kStatePartial);
  EXPECT_EQ(b1->CheckMark, 0);
  // b1 has gone from the selection; a1 and a2 remain.
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 2u);
  RecoveredItem* const files[] = {a1, a2};
  // Clearing the last two marked files also clears A and the root, although neither was among the
  // rows.
  ticks->MarkListItems(NodeOf(a), files, 0);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStateUnticked);
  EXPECT_EQ(recovery.Tree.RootItem->CheckMark, 0);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 0u);
  EXPECT_FALSE(ticks->SaveAllowed());
}

// Recount goes through the index while RecountSelection walks the items. Both write to the same
// totals and must come to the same numbers, also with a partly ticked folder in the tree.
TEST_F(TickTest, RecountThroughTheIndexAgreesWithTheTreeWalk) {
  RecoveredItem* deep = Add(a, u"deep", true);
  Add(deep, u"d1", false, 7);
  // The fixture's index was built before deep existed, so this test needs an index and a selection
  // of its own.
  TreeIndex deeper(recovery.Tree.RootItem);
  TreeSelection rules(deeper, recovery.Tree.Totals);
  rules.TickListItem(*deeper.NodeOf(a), deep);
  rules.TickListItem(*deeper.NodeOf(b), b1);
  const auto counts = [&] {
    return std::tuple(recovery.Tree.Totals.SelectedFiles, recovery.Tree.Totals.SelectedFolders,
                      recovery.Tree.Totals.SelectedBytes);
  };
  rules.Recount();
  // A copy is needed, because the next recount overwrites the totals.
  const auto viaIndex = counts();
  RecountSelection(recovery.Tree);
  EXPECT_EQ(viaIndex, counts());
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 2u);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFolders, 4u);  // deep, A, B and the root
}

// Ticks A, then B, then A again, taking the root from partial to ticked and back to partial, with
// b1 as the one file left.
TEST_F(TickTest, TreeTickOfAFolderMarksItsSubtreeAndItsAncestorsPartly) {
  ticks->TickTreeNode(NodeOf(a));
  EXPECT_EQ(a1->CheckMark, 1);
  EXPECT_EQ(a2->CheckMark, 1);
  EXPECT_EQ(State(a), kStateTicked);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStatePartial);
  EXPECT_EQ(State(b), kStateUnticked);
  ticks->TickTreeNode(NodeOf(b));
  EXPECT_EQ(State(recovery.Tree.RootItem), kStateTicked);
  ticks->TickTreeNode(NodeOf(a));
  EXPECT_EQ(State(recovery.Tree.RootItem), kStatePartial);
  // A partial folder keeps its CheckMark at 1; just the node's state tells it from a whole one.
  EXPECT_EQ(recovery.Tree.RootItem->CheckMark, 1);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 1u);
}

TEST_F(TickTest, ListTickOfAFolderRowTicksItsSubtreeAndItsTreeState) {
  // The first argument is the folder being listed, here the root, and the second the row ticked in
  // it.
  ticks->TickListItem(0, a);
  EXPECT_EQ(State(a), kStateTicked);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStatePartial);
  EXPECT_EQ(a1->CheckMark, 1);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 2u);
  ticks->TickListItem(0, a);
  EXPECT_EQ(State(a), kStateUnticked);
  EXPECT_EQ(State(recovery.Tree.RootItem), kStateUnticked);
  EXPECT_EQ(a2->CheckMark, 0);
}

// Saving depends on selected files, not folders. Inner has no children and is left out of the
// folder count, though it lies below the ticked folder.
TEST_F(FoundPageTest, TickingOnlyFoldersWithoutFilesLeavesSaveDisabled) {
  RecoveredItem* empty = Add(recovery.Tree.RootItem, u"Empty", true);
  Add(empty, u"Inner", true);
  TreeIndex index(recovery.Tree.RootItem);
  TreeSelection ticks(index, recovery.Tree.Totals);
  ticks.TickTreeNode(*index.NodeOf(empty));
  EXPECT_EQ(recovery.Tree.Totals.SelectedFiles, 0u);
  EXPECT_EQ(recovery.Tree.Totals.SelectedFolders, 2u);  // Empty (it has a child) and the root
  EXPECT_FALSE(ticks.SaveAllowed());
}

// One row of the table: the pattern, the name, whether case counts, and the expected answer.
struct PatternCase {
  const char16_t* pattern;
  const char16_t* name;
  bool matchCase;
  bool matches;
};

TEST(MatchPattern, Table) {
  // Without a star the whole name must match, so "abc" refuses "abcd". After a star, name
  // characters left over at the end are accepted, which is why "*.doc" takes "letter.docx" and
  // "*.txt" takes "notes.txt.bak". Parts behind a star must still occur: "a*b*c" fails on "aXXbYY"
  // for want of a c.
  const PatternCase cases[] = {
      {u"*.txt", u"README.TXT", false, true},
      {u"*.txt", u"notes.txt.bak", false, true},
      {u"*.txt", u"README.TXT", true, false},
      {u"a?c", u"abc", false, true},
      {u"a?c", u"abcd", false, false},
      {u"a?c", u"ac", false, false},
      {u"abc", u"abc", true, true},
      {u"abc", u"ABC", true, false},
      {u"abc", u"ABC", false, true},
      {u"abc", u"abcd", false, false},
      {u"abc", u"ab", false, false},
      {u"*.doc", u"letter.doc", false, true},
      {u"*.doc", u"letter.docx", false, true},
      {u"*.doc", u"letter.doc.bak", false, true},
      {u"*.doc", u"letter.txt", false, false},
      {u"*", u"", false, true},
      {u"a*", u"a", false, true},
      {u"a*b*c", u"aXXbYYc", false, true},
      {u"a*b*c", u"aXXbYY", false, false},
      {u"*a", u"bab", false, true},  // once past "*", the rest of the name is accepted
      {u"filename*.*", u"filename01.dat", false, true},
      {u"@", u"`", false, true},  // bit 0x20 folding pairs these
      {u"[", u"{", false, true},
      {u"\\", u"|", false, true},
      {u"^", u"~", false, true},
      {u"\u00C9T\u00C9", u"\u00E9t\u00E9", false, true},
      {u"\u00C9", u"\u00E9", true, false},
      {u"x", u"", false, false},
  };
  for (const PatternCase& c : cases) {
    // The strings are narrowed unit by unit just for the failure text, where a letter such as É
    // becomes a single byte.
    EXPECT_EQ(MatchPattern(c.pattern, c.name, c.matchCase), c.matches)
        << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern))
        << " / " << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
}

// Reads the digits at the start and ignores the rest, so no leading digit gives 0. A number too
// large for 64 bits gives the highest value instead of wrapping round to a small one.
TEST(LeadingDecimal, StopsAtTheFirstNonDigitAndSaturates) {
  EXPECT_EQ(LeadingDecimal(u"1024"), 1024u);
  EXPECT_EQ(LeadingDecimal(u"12ab3"), 12u);
  EXPECT_EQ(LeadingDecimal(u""), 0u);
  EXPECT_EQ(LeadingDecimal(u"x5"), 0u);
  EXPECT_EQ(LeadingDecimal(u"99999999999999999999999"), ~std::uint64_t{0});
}

// Photos (p.jpg, Old (old.jpg)), notes.txt, report.jpg
TEST_F(FoundPageTest, FindSeriesReportsAFolderBeforeItsContentsThenEnds) {
  RecoveredItem* photos = Add(recovery.Tree.RootItem, u"Photos.jpg", true);
  RecoveredItem* p = Add(photos, u"p.jpg", false, 10);
  RecoveredItem* old = Add(photos, u"Old", true);
  RecoveredItem* oldJpg = Add(old, u"OLD.JPG", false, 20);
  Add(recovery.Tree.RootItem, u"notes.txt", false, 5);
  RecoveredItem* report = Add(recovery.Tree.RootItem, u"report.jpg", false, 30);
  recovery.Tree.Find.FindPattern = u"*.jpg";
  std::vector<const RecoveredItem*> hits;
  // Makes a new index for each call, so the place reached in the series has to be kept in Find and
  // not in the index.
  while (const RecoveredItem* hit =
             recovery.Tree.Find.FindNextItem(TreeIndex(recovery.Tree.RootItem))) {
    EXPECT_EQ(recovery.Tree.Find.LastFoundItem, hit);
    hits.push_back(hit);
  }
  EXPECT_EQ(hits, (std::vector<const RecoveredItem*>{photos, p, oldJpg, report}));
  // Coming to the end clears the state of the series, which is why the next call begins with the
  // first match.
  EXPECT_TRUE(recovery.Tree.Find.FoundItems.empty());
  EXPECT_EQ(recovery.Tree.Find.LastFoundItem, nullptr);
  // A new series starts from the first match again.
  EXPECT_EQ(recovery.Tree.Find.FindNextItem(TreeIndex(recovery.Tree.RootItem)), photos);
}

// Sizes one byte below, exactly at and one byte above the limit show that both modes leave the
// limit itself out. The folder matches the name pattern and is refused by the size test.
TEST_F(FoundPageTest, SizeCriterionIsStrictAndRejectsFolders) {
  Add(recovery.Tree.RootItem, u"Folder", true);
  const RecoveredItem* below = Add(recovery.Tree.RootItem, u"below", false, 1048575);
  Add(recovery.Tree.RootItem, u"exact", false, 1048576);  // found in neither mode
  const RecoveredItem* above = Add(recovery.Tree.RootItem, u"above", false, 1048577);
  recovery.Tree.Find.FindPattern = u"*";
  recovery.Tree.Find.FindSizeOn = true;
  recovery.Tree.Find.FindSizeLimit = 1024 * 1024;
  // Collects hits until null comes back. That ends the series, so the next run with the other mode
  // starts from the beginning.
  const auto series = [&] {
    std::vector<const RecoveredItem*> hits;
    while (const RecoveredItem* hit =
               recovery.Tree.Find.FindNextItem(TreeIndex(recovery.Tree.RootItem)))
      hits.push_back(hit);
    return hits;
  };
  recovery.Tree.Find.FindSizeMode = FindSizeModeKind::AtMost;
  EXPECT_EQ(series(), (std::vector<const RecoveredItem*>{below}));
  recovery.Tree.Find.FindSizeMode = FindSizeModeKind::AtLeast;
  EXPECT_EQ(series(), (std::vector<const RecoveredItem*>{above}));
  // 4194304 KB is 2 to the power of 32 in bytes, one more than 32 bits can hold; the product must
  // be computed in 64 bits.
  EXPECT_EQ(LeadingDecimal(u"4194304") * 1024, 4294967296u);
}

TEST_F(FoundPageTest, DateCriterionUsesTheChosenDateKind) {
  using namespace std::chrono;
  const std::uint16_t march = CalendarToDosDate(2004y / March / 17);
  const std::uint16_t june = CalendarToDosDate(2010y / June / 1);
  // The file and the folder carry the same two dates the other way round, so with one range each
  // date kind selects exactly one of them.
  RecoveredItem* made = Add(recovery.Tree.RootItem, u"made.txt", false, 1);
  made->CreationDate = march;
  made->AccessDate = june;
  RecoveredItem* folder = Add(recovery.Tree.RootItem, u"dir", true);
  folder->CreationDate = june;
  folder->AccessDate = march;
  recovery.Tree.Find.FindPattern = u"*";
  recovery.Tree.Find.FindDateOn = true;
  recovery.Tree.Find.FindDateFrom = CalendarToDosDate(2004y / March / 1);
  recovery.Tree.Find.FindDateTo = march;  // both ends belong to the range
  recovery.Tree.Find.FindDateKind = FindDateKindValue::Creation;
  EXPECT_EQ(recovery.Tree.Find.FindNextItem(TreeIndex(recovery.Tree.RootItem)), made);
  // The null result ends the series, so the date kind can be changed for a new one.
  EXPECT_EQ(recovery.Tree.Find.FindNextItem(TreeIndex(recovery.Tree.RootItem)), nullptr);
  recovery.Tree.Find.FindDateKind = FindDateKindValue::LastAccess;
  EXPECT_EQ(recovery.Tree.Find.FindNextItem(TreeIndex(recovery.Tree.RootItem)),
            folder);  // folders take part in the date test
  EXPECT_EQ(recovery.Tree.Find.FindNextItem(TreeIndex(recovery.Tree.RootItem)), nullptr);
  recovery.Tree.Find.FindDateFrom = june;  // "from" after "to" finds nothing
  recovery.Tree.Find.FindDateTo = march;
  EXPECT_EQ(recovery.Tree.Find.FindNextItem(TreeIndex(recovery.Tree.RootItem)), nullptr);
}

// Sorts the same rows again and again, each time starting from the order the previous sort left,
// so a sort that does nothing would be noticed. The final argument chooses ascending or
// descending.
TEST_F(FoundPageTest, SortingByEachColumn) {
  using namespace std::chrono;
  RecoveredItem* x = Add(recovery.Tree.RootItem, u"beta", false, 30);
  // Too large for 32 bits.
  RecoveredItem* y = Add(recovery.Tree.RootItem, u"Alpha", false, 5000000000);
  RecoveredItem* z = Add(recovery.Tree.RootItem, u"gamma", false, 4);
  x->AccessDate = CalendarToDosDate(2004y / March / 17);
  y->AccessDate = 0;  // no date sorts first
  z->AccessDate = CalendarToDosDate(1999y / December / 31);
  std::vector<RecoveredItem*> rows{x, y, z};
  SortItems(rows, SortColumn::Name, true);
  EXPECT_EQ(rows, (std::vector<RecoveredItem*>{y, x, z}));
  SortItems(rows, SortColumn::Size, true);
  EXPECT_EQ(rows, (std::vector<RecoveredItem*>{z, x, y}));
  SortItems(rows, SortColumn::Size, false);
  EXPECT_EQ(rows, (std::vector<RecoveredItem*>{y, x, z}));
  SortItems(rows, SortColumn::AccessDate, true);
  EXPECT_EQ(rows, (std::vector<RecoveredItem*>{y, z, x}));
}

// The unit is chosen by the exact byte count and the rounding comes afterwards. 1048575 bytes are
// one short of a megabyte, so they stay in KB, and 1023.999 is rounded to 1024.00. Sizes below 1
// KB are given in KB as well.
TEST(FormatExactSize, EdgesOfEachUnit) {
  EXPECT_EQ(FormatExactSize(0), "0.00 KB");
  EXPECT_EQ(FormatExactSize(1536), "1.50 KB");
  EXPECT_EQ(FormatExactSize(1048575), "1024.00 KB");
  EXPECT_EQ(FormatExactSize(1048576), "1.00 MB");
  EXPECT_EQ(FormatExactSize(1073741823), "1024.00 MB");
  EXPECT_EQ(FormatExactSize(1073741824), "1.00 GB");
}

// Where the program's own folder lies decides whether previews are offered: a fake sysfs links
// the folder's device to each kind of disk.
TEST(FolderOnRemovableDevice, ReadsTheRemovableFlagOfTheDiskOrItsPartition) {
  namespace fs = std::filesystem;
  // The process number keeps test runs at the same time out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("velmora-sysfs-" + std::to_string(::getpid()));
  struct stat st {};
  ASSERT_EQ(::stat(fs::temp_directory_path().c_str(), &st), 0);
  // A tmpfs or overlay /tmp: there is no disk to link, which is this machine, not a fault.
  if (major(st.st_dev) == 0) GTEST_SKIP() << "the temporary folder has no block device";
  // sysfs names the links in dev/block by major and minor number, as in "8:1". The fake uses the
  // real numbers of the temporary folder, since the function looks up that folder's device.
  const fs::path link = root / "dev" / "block" /
                        (std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)));
  struct Case {
    const char* target;  // below root/devices, the folder the device link points at
    bool partition;
    int diskFlag;
    bool removable;
  };
  // For a partition the flag is read from the disk above it, so sdb1 counts as removable through
  // sdb. sr0 is expected to be removable although its flag is 0.
  const Case cases[] = {
      {"sdb", false, 1, true},      {"sdb/sdb1", true, 1, true}, {"sda", false, 0, false},
      {"sda/sda2", true, 0, false}, {"sr0", false, 0, true},
  };
  for (const Case& c : cases) {
    // Also removes the previous link, as create_symlink fails when the path exists.
    fs::remove_all(root);
    const fs::path target = root / "devices" / c.target;
    fs::create_directories(target);
    fs::create_directories(link.parent_path());
    // The removable file belongs to the disk, which for a partition is the parent folder.
    const fs::path disk = c.partition ? target.parent_path() : target;
    std::ofstream(disk / "removable") << c.diskFlag << "\n";
    // The partition file is what marks a folder in sysfs as a partition.
    if (c.partition) std::ofstream(target / "partition") << "1\n";
    fs::create_symlink(target, link);
    EXPECT_EQ(FolderOnRemovableDevice(fs::temp_directory_path().string(), root.string()),
              c.removable)
        << c.target;
  }
  fs::remove_all(root);
  // With the fake tree gone there is no link to follow, and the answer must be false rather than
  // an error.
  EXPECT_FALSE(FolderOnRemovableDevice(fs::temp_directory_path().string(), root.string()));
}

}  // namespace
}  // namespace velmora
