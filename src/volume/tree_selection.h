// The data side of ticking items: CheckMark spreading down and up, the check states of the
// found-data page's folder tree, and the selection counters.
#pragma once

#include <cstdint>
#include <span>

#include "volume/recovered_item.h"
#include "volume/recovered_tree.h"
#include "volume/tree_index.h"

namespace velmora {

// Gives `item` and all its descendants `mark`; then every ancestor gets 1 when it has a ticked
// child and 0 otherwise, from the item's parent up to the root.
void SetCheckMark(RecoveredItem* item, std::uint8_t mark);

// Unticks every ticked file below `root` whose condition is "overwritten" (its folders lose
// their tick when nothing else in them stays ticked); the number of files unticked.
std::uint64_t UntickOverwritten(RecoveredItem* root);

// Recounts the tree's SelectedFiles, SelectedBytes and SelectedFolders from its RootItem (the
// root itself included), entering only ticked items; a folder counts when it has children.
void RecountSelection(RecoveredTree& tree);

// Clears CheckMark on every item below `root` (the root's own mark stays).
void ClearCheckMarks(RecoveredItem* root);

// The tick rules of the found-data page over an index of the tree. Each call changes the
// CheckMarks and the tree states, recounts the selection and tells which tree nodes changed.
class TreeSelection {
 public:
  // `totals` receives the selection counters (those of the indexed tree).
  TreeSelection(TreeIndex& index, TreeTotals& totals) : index_(index), totals_(totals) {}

  // Nodes whose state changed in the last call: `changedNodes` one by one, and every node below
  // `changedSubtree` (kNoNode when none).
  struct Changes {
    std::vector<std::uint32_t> changedNodes;
    std::uint32_t changedSubtree = kNoNode;
  };

  // Ticks or unticks the folder of tree node `node` with its whole subtree.
  Changes TickTreeNode(std::uint32_t node);
  // Ticks or unticks the list row of `item`, a child of the folder of node `current` (the one
  // the list shows).
  Changes TickListItem(std::uint32_t current, RecoveredItem* item);
  // Gives every one of `items`, list rows of that folder, the mark `mark` (1 ticked, 0 not) in
  // one go: the tree states and the counts are brought up to date once, not once per row.
  Changes MarkListItems(std::uint32_t current, std::span<RecoveredItem* const> items,
                        std::uint8_t mark);

  // Gives every folder of the index the check image its items' CheckMarks call for, from the
  // deepest up: a tree whose ticks were kept (a saved scan) shows them as they were left.
  void RestoreStates();

  // Save is offered while the root shows a tick and at least one file is ticked.
  bool SaveAllowed() const;

  // RecountSelection's counts, read through the index: its child arrays let the walk fetch
  // items ahead instead of waiting on each sibling link.
  void Recount();

 private:
  void MarkSubtree(std::uint32_t node, std::uint8_t mark);
  void TickWalk(std::uint32_t start, std::uint8_t s, Changes& changes);
  void UntickWalk(std::uint32_t start, Changes& changes);
  void SetSubtreeState(std::uint32_t node, std::uint8_t state);
  void SetState(std::uint32_t node, std::uint8_t state, Changes& changes);

  TreeIndex& index_;
  TreeTotals& totals_;
};

}  // namespace velmora
