// The recovered-item tree: placeholders, adoption order, pruning, loops.
#include <gtest/gtest.h>

#include "scan/source_session.h"
#include "test_support.h"
#include "volume/recovered_item.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"

namespace velmora {
namespace {

// Builds item trees by hand, without a volume. Items find their parent by key, so a test may
// attach them in any order, then adopts orphans while the folder index still exists, frees the
// index and prunes.
class TreeTest : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override {
    recovery.Tree.RootItem = recovery.Tree.NewItem();
    recovery.Tree.SetName(*recovery.Tree.RootItem, u".");
    recovery.Tree.RootItem->Flags = InUse | Folder;
    recovery.Tree.RootItem->Key = recovery.Tree.RootItem->ParentKey = 5;
    // With the root indexed under key 5, items made with parent 5 land directly in it instead of
    // under a placeholder.
    recovery.Tree.FolderIndex.emplace(5, recovery.Tree.RootItem);
  }

  // The item belongs to the tree's store but hangs nowhere until a test attaches it; files get
  // size 1, folders 0.
  RecoveredItem* Make(std::uint32_t key, std::uint32_t parent, std::u16string name,
                      std::uint8_t flags = 0) {
    RecoveredItem* item = recovery.Tree.NewItem();
    item->Key = key;
    item->ParentKey = parent;
    recovery.Tree.SetName(*item, std::move(name));
    item->Flags = flags;
    item->Size = flags & Folder ? 0 : 1;
    return item;
  }
  // Returns the folder that ends up in the tree, which need not be the one made here. A member
  // named plain Folder would hide the flag that Make tests.
  RecoveredItem* Folder_(std::uint32_t key, std::uint32_t parent, std::u16string name) {
    RecoveredItem* made = Make(key, parent, std::move(name), Folder | InUse);
    RecoveredItem* folder = recovery.Tree.FindOrAddFolder(made);
    if (folder != made) {  // a placeholder made for a child: it takes over what we know
      // The key needs no copying, since the index matched on it. The indexed item must survive
      // because children already hang from it.
      folder->Name = made->Name;
      folder->ParentKey = made->ParentKey;
      folder->Flags = made->Flags;
      recovery.Tree.FreeItem(made);
    }
    recovery.Tree.AttachItem(folder);
    return folder;
  }
};

// Nothing ever creates key 4711, so attaching the file has to invent its parent, named after the
// key.
TEST_F(TreeTest, LostParentBecomesPlaceholderAdoptedUnderRoot) {
  recovery.Tree.AttachItem(Make(100, 4711, u"a.txt"));
  recovery.Tree.AdoptOrphanFolders();
  recovery.Tree.FreeFolderIndex();
  recovery.Tree.PruneEmptyFolders(recovery.Tree.RootItem);
  EXPECT_EQ(test::ListPaths(recovery), (std::vector<std::string>{"#4711/", "#4711/a.txt"}));
  const RecoveredItem* placeholder = test::FindItem(recovery, "#4711");
  ASSERT_NE(placeholder, nullptr);
  // The whole flag value is compared: a placeholder is a folder but, unlike those from Folder_,
  // not InUse.
  EXPECT_EQ(placeholder->Flags, Folder);
  EXPECT_EQ(placeholder->ParentKey, 5u);
}

// Spells out the merge that Folder_ does, so that the test can check in between that the index
// returned the placeholder.
TEST_F(TreeTest, PlaceholderTakesOverWhenTheRealFolderComesLater) {
  recovery.Tree.AttachItem(Make(100, 20, u"a.txt"));
  RecoveredItem* real = Make(20, 5, u"Docs", Folder | InUse);
  RecoveredItem* indexed = recovery.Tree.FindOrAddFolder(real);
  ASSERT_NE(indexed, real);  // the placeholder stays in the index
  indexed->Name = real->Name;
  indexed->ParentKey = real->ParentKey;
  indexed->Flags = real->Flags;
  recovery.Tree.FreeItem(real);
  recovery.Tree.AttachItem(indexed);
  recovery.Tree.AdoptOrphanFolders();
  EXPECT_EQ(test::ListPaths(recovery), (std::vector<std::string>{"Docs/", "Docs/a.txt"}));
}

TEST_F(TreeTest, LastAttachedChainIsListedFirst) {
  RecoveredItem* first = Make(10, 5, u"one");
  RecoveredItem* second = Make(11, 5, u"two");
  RecoveredItem* stream = Make(11, 5, u"two");
  // The two items of key 11 are linked before attaching, so one AttachItem call must put the whole
  // chain ahead of "one".
  second->NextSibling = stream;
  recovery.Tree.AttachItem(first);
  recovery.Tree.AttachItem(second);
  EXPECT_EQ(test::ListPaths(recovery), (std::vector<std::string>{"two", "two", "one"}));
}

TEST_F(TreeTest, AdoptionFollowsRootChildrenInUnsignedKeyOrder) {
  recovery.Tree.AttachItem(Make(1, 5, u"root-file"));
  // As a signed 32-bit number this key would be negative and sort before 7. It is also attached
  // before "low", so the expected order cannot come from attach order.
  recovery.Tree.AttachItem(Make(2, 0x80000000u, u"high"));
  recovery.Tree.AttachItem(Make(3, 7, u"low"));
  recovery.Tree.AdoptOrphanFolders();
  EXPECT_EQ(
      test::ListPaths(recovery),
      (std::vector<std::string>{"root-file", "#7/", "#7/low", "#2147483648/", "#2147483648/high"}));
}

// "outer" holds only "inner", which holds nothing, so removing the inner folder must make the
// outer one go as well.
TEST_F(TreeTest, PruningRemovesFoldersWithoutFilesAndKeepsTheRoot) {
  RecoveredItem* outer = Folder_(20, 5, u"outer");
  Folder_(21, 20, u"inner");
  Folder_(22, 5, u"kept");
  recovery.Tree.AttachItem(Make(30, 22, u"file"));
  ASSERT_NE(outer, nullptr);
  recovery.Tree.FreeFolderIndex();
  recovery.Tree.PruneEmptyFolders(recovery.Tree.RootItem);
  EXPECT_EQ(test::ListPaths(recovery), (std::vector<std::string>{"kept/", "kept/file"}));

  // Starts over with a new root. The index was freed above; emplace would not replace an entry
  // still present for key 5.
  SetUp();
  Folder_(20, 5, u"empty");
  recovery.Tree.FreeFolderIndex();
  recovery.Tree.PruneEmptyFolders(recovery.Tree.RootItem);
  EXPECT_EQ(recovery.Tree.RootItem->FirstChild, nullptr);
}

TEST_F(TreeTest, FoldersInAParentLoopAreAdoptedNotLost) {
  // 20 -> 21 -> 22 -> 20, and 23 is its own parent.
  Folder_(20, 22, u"a");
  Folder_(21, 20, u"b");
  // Attaching 20 already made a placeholder for 22, so this call takes the merge path in Folder_
  // and closes the loop.
  Folder_(22, 21, u"c");
  Folder_(23, 23, u"self");
  recovery.Tree.AttachItem(Make(40, 21, u"in-b"));
  recovery.Tree.AttachItem(Make(41, 23, u"in-self"));
  recovery.Tree.AdoptOrphanFolders();
  recovery.Tree.FreeFolderIndex();
  recovery.Tree.PruneEmptyFolders(recovery.Tree.RootItem);
  const auto paths = test::ListPaths(recovery);
  // The path shows the loop cut at 20, its lowest key: "a" moves under the root and "b" stays
  // below it.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "a/b/in-b"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "self/in-self"), paths.end());
}

TEST_F(TreeTest, FolderWithoutAKnownParentStaysUnderItsPlaceholder) {
  // A folder whose parent key is 0 hangs under "#0" at once; adoption takes "#0", not it.
  Folder_(20, 0, u"x");
  recovery.Tree.AttachItem(Make(30, 20, u"y.txt"));
  recovery.Tree.AdoptOrphanFolders();
  recovery.Tree.FreeFolderIndex();
  recovery.Tree.PruneEmptyFolders(recovery.Tree.RootItem);
  EXPECT_EQ(test::ListPaths(recovery), (std::vector<std::string>{"#0/", "#0/x/", "#0/x/y.txt"}));
  // Adopting "x" itself as well as "#0" would link it from two places, which the listing alone
  // might not explain.
  EXPECT_TRUE(test::ItemsReachedTwice(recovery).empty());
}

// Fixtures with overwritten, reused and orphaned structures, in both modes; the damaged-volume
// tests check the same on every image they patch, since each listing they take does.
TEST(FixtureTrees, EveryItemHasOnePlace) {
  // One Recovery serves all twelve scans and is closed only at the end, so each scan must also
  // replace the tree of the one before.
  Recovery recovery;
  for (const char* image : {"fat16.img", "fat32.img", "fat32_lost.img", "fat16_reused.img",
                            "ntfs.img", "ntfs_compressed.img"}) {
    for (const bool deletedOnly : {true, false}) {
      SCOPED_TRACE(std::string(image) + (deletedOnly ? " deleted only" : " all entries"));
      test::RecordingPage page;
      ASSERT_EQ(test::ScanImage(recovery, test::FixturePath(image), deletedOnly, page), 1u);
      EXPECT_TRUE(test::ItemsReachedTwice(recovery).empty());
      // An empty tree would pass the uniqueness check without proving anything.
      EXPECT_FALSE(test::ListPaths(recovery).empty());
    }
  }
  CloseVolume(recovery);
}

TEST_F(TreeTest, DeepTreesAreWalkedWithoutRecursion) {
  std::uint32_t parent = 5;
  // Each folder is the parent of the next, giving a chain of 200000 levels; a walk using one stack
  // frame per level could exhaust the stack.
  for (std::uint32_t key = 100; key < 100 + 200000; ++key) {
    Folder_(key, parent, u"d");
    parent = key;
  }
  recovery.Tree.AttachItem(Make(1, parent, u"leaf"));
  Folder_(1000000, 5, u"empty");
  recovery.Tree.FreeFolderIndex();
  recovery.Tree.PruneEmptyFolders(recovery.Tree.RootItem);
  std::size_t count = 0;
  int deepest = 0;
  WalkTree(recovery.Tree.RootItem, [&](const RecoveredItem*, int depth) {
    ++count;
    deepest = std::max(deepest, depth);
    return true;
  });
  // 200000 folders plus the leaf: the root is not visited and "empty" has been pruned. The root's
  // children have depth 0, which puts the leaf at 200000.
  EXPECT_EQ(count, 200001u);
  EXPECT_EQ(deepest, 200000);
  // Frees what lies below the root but keeps the root itself, which is read right after.
  recovery.Tree.FreeItemTree(recovery.Tree.RootItem);
  EXPECT_EQ(recovery.Tree.RootItem->FirstChild, nullptr);
}

TEST(SectorList, OneSectorInPlaceMoreOnTheHeapCopiesApart) {
  RecoveredItem item;
  AppendSector(&item, 10);
  EXPECT_EQ(item.SectorList, (std::vector<std::uint64_t>{10}));
  // Copied while the list holds one sector, then again below with three, so both sizes are checked
  // for sharing between copies.
  RecoveredItem copy = item;
  AppendSector(&item, 20);
  AppendSector(&item, 30);
  EXPECT_EQ(item.SectorList, (std::vector<std::uint64_t>{10, 20, 30}));
  EXPECT_EQ(item.SectorList.front(), 10u);
  EXPECT_EQ(copy.SectorList, (std::vector<std::uint64_t>{10}));
  copy = item;
  item.SectorList.clear();
  EXPECT_EQ(copy.SectorList.size(), 3u);
  EXPECT_TRUE(item.SectorList.empty());
}

// Names live in a store of fixed blocks, with very long ones apart; every name must read back
// whole across block ends, and renaming must leave other items' names alone.
TEST(ItemNames, ReadBackWholeAcrossTheStore) {
  Recovery recovery;
  recovery.Tree.FreeWholeTree();
  std::vector<std::pair<RecoveredItem*, std::u16string>> made;
  for (std::size_t i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 299, with a single name of 20000 units at index 7.
    const std::size_t length = i == 7 ? 20000 : i % 300;
    std::u16string name(length, static_cast<char16_t>(u'a' + i % 26));
    // A distinct last unit outside the 8-bit range reveals a name cut short or narrowed to bytes;
    // empty names have no last unit to set.
    if (!name.empty()) name.back() = static_cast<char16_t>(0x4E00 + i % 100);
    RecoveredItem* item = recovery.Tree.NewItem();
    recovery.Tree.SetName(*item, name);
    made.emplace_back(item, std::move(name));
  }
  RecoveredItem* shared = made[1].first;
  // Two items now share one stored name, so renaming the second must not overwrite the text the
  // first still uses.
  shared->Name = made[2].first->Name;
  recovery.Tree.SetName(*made[2].first, u"renamed");
  // The order matters: item 1 takes the old expected name of item 2 before that is replaced.
  made[1].second = made[2].second;
  made[2].second = u"renamed";
  for (const auto& [item, name] : made) {
    ASSERT_EQ(item->Name, name);
    // NameLength keeps only the low 8 bits: 299 units give 43, and 20000 give 32. The full length
    // comes from Name.
    ASSERT_EQ(item->NameLength(), static_cast<std::uint8_t>(name.size()));
  }
  recovery.Tree.FreeWholeTree();
}

TEST(SectorList, ZeroEmptiesTheList) {
  RecoveredItem item;
  AppendSector(&item, 10);
  AppendSector(&item, 20);
  EXPECT_EQ(item.SectorList, (std::vector<std::uint64_t>{10, 20}));
  // Sector 0 is not stored as an entry; it discards the sectors collected so far.
  AppendSector(&item, 0);
  EXPECT_TRUE(item.SectorList.empty());
}

}  // namespace
}  // namespace velmora
