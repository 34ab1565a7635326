// The recovered-item tree one recovery builds and every front end reads: the item arena, the
// name store, the root, the folder index used while a scan builds it, the totals and the find
// state over it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "volume/find_search.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"

namespace velmora {

// Items live in the tree's arena, so their addresses stay put (front ends keep them) and a
// whole tree goes in one step. All pointers between items are views into it. While a worker
// runs (scan, save, burn, from its start to WM_WORKER_DONE) the tree belongs to that worker: it
// may add, rename and untick items, so no view reads it until WM_WORKER_DONE has come. The tree
// takes no lock.
class RecoveredTree {
 public:
  RecoveredTree() = default;
  RecoveredTree(const RecoveredTree&) = delete;
  RecoveredTree& operator=(const RecoveredTree&) = delete;

  // Root of the tree; null until a scan made it.
  RecoveredItem* RootItem = nullptr;
  // Folders by Key while a scan builds the tree; ascending unsigned key order.
  std::map<std::uint32_t, RecoveredItem*> FolderIndex;
  TreeTotals Totals;
  // The Find criteria outlive the tree (they are the wizard run's); its reported items do not.
  FindState Find;

  RecoveredItem* NewItem();
  // Returns an item that was never attached, or was unlinked, to the arena.
  void FreeItem(RecoveredItem* item);
  // Gives `item` the name `text`, copied into this tree's name store.
  void SetName(RecoveredItem& item, std::u16string_view text) { item.Name.Assign(names_, text); }

  // The indexed folder with folder->Key, or `folder` itself after indexing it.
  RecoveredItem* FindOrAddFolder(RecoveredItem* folder);
  // Hangs the NextSibling chain starting at `head` (one ParentKey) under its folder, making a
  // "#<key>" placeholder folder when there is none.
  void AttachItem(RecoveredItem* head);
  // Hangs every indexed folder without a known parent that is not hung anywhere yet under
  // RootItem, in ascending key order.
  // Folders whose parent links form a loop (damaged disks) are cut out of the loop and adopted too.
  void AdoptOrphanFolders();
  // Removes every folder below `folder` that ends up without children.
  void PruneEmptyFolders(RecoveredItem* folder);
  void FreeFolderIndex();
  // Frees every descendant of `folder`; `folder` itself stays.
  void FreeItemTree(RecoveredItem* folder);
  // Frees the index, RootItem, every item and the name store; the totals and the find series
  // start again, the find criteria stay.
  void FreeWholeTree();

 private:
  void BreakFolderLoops();

  std::deque<RecoveredItem> itemArena_;
  std::vector<RecoveredItem*> freeItems_;
  NameStore names_;
};

}  // namespace velmora
