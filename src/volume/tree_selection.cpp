/*
 * Spreads ticks through the item tree and keeps the selection counters in step. The free functions
 * follow the items' own links, while TreeSelection works through the index and also maintains each
 * folder node's check state. CheckMark knows only 0 and 1, so a partly ticked folder carries 1 and
 * just its node state tells it from a whole one. A click marks the subtree first, then climbs the
 * ancestors, and recounts once the marks are settled. A new index starts with every state
 * unticked, so kept ticks need RestoreStates before the states can be relied on.
 */
#include "volume/tree_selection.h"

#include <vector>

#include "volume/tree_totals.h"
#include "volume/tree_walk.h"

namespace velmora {

namespace {

bool HasTickedChild(const RecoveredItem* folder) {
  for (const RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
    if (c->CheckMark != 0) return true;
  }
  return false;
}

bool HasUntickedChild(const RecoveredItem* folder) {
  for (const RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
    if (c->CheckMark == 0) return true;
  }
  return false;
}

void MarkSubtree(RecoveredItem* item, std::uint8_t mark) {
  WalkTree(item, [mark](RecoveredItem* below, int) {
    below->CheckMark = mark;
    return true;
  });
}

}  // namespace

void SetCheckMark(RecoveredItem* item, std::uint8_t mark) {
  if (!item) return;
  item->CheckMark = mark;
  MarkSubtree(item, mark);
  // Bottom up, because each ancestor is judged by the mark its child has just received. Unticking
  // the only ticked file in A clears A, and the root then sees A as unticked. A nonzero mark needs
  // no scan, as the child below is ticked.
  for (RecoveredItem* up = item->Parent; up; up = up->Parent) {
    up->CheckMark = mark != 0 || HasTickedChild(up) ? 1 : 0;
  }
}

std::uint64_t UntickOverwritten(RecoveredItem* root) {
  // Collected first and unticked after the walk, so the marks that decide which folders it enters
  // stay fixed while it runs. Files below an unticked folder are neither reached nor counted.
  std::vector<RecoveredItem*> overwritten;
  WalkTree(root, [&](RecoveredItem* item, int) {
    if (item->CheckMark == 0) return false;
    if (!item->IsFolder() && item->Condition() == ItemCondition::Overwritten) {
      overwritten.push_back(item);
    }
    return true;
  });
  for (RecoveredItem* item : overwritten) SetCheckMark(item, 0);
  return overwritten.size();
}

void ClearCheckMarks(RecoveredItem* root) {
  if (root) MarkSubtree(root, 0);
}

void RecountSelection(RecoveredTree& tree) {
  TreeTotals& t = tree.Totals;
  t.SelectedFiles = 0;
  t.SelectedFolders = 0;
  t.SelectedBytes = 0;
  const RecoveredItem* root = tree.RootItem;
  // The counters are already zero here, so a missing or unticked root leaves an empty selection.
  if (!root || root->CheckMark == 0) return;
  // Folders are counted after their subtree, as the walk leaves them.
  if (root->FirstChild) ++t.SelectedFolders;
  WalkTree(root, [&t](const RecoveredItem* item, int) {
    if (item->CheckMark == 0) return false;
    if (!item->IsFolder()) {
      ++t.SelectedFiles;
      t.SelectedBytes += item->Size;
    } else if (item->FirstChild) {
      ++t.SelectedFolders;
    }
    return true;
  });
}

void TreeSelection::SetState(std::uint32_t node, std::uint8_t state, Changes& changes) {
  TreeNode& n = index_.Node(node);
  // Only real changes are recorded, which spares the caller nodes that look the same as before.
  if (n.state == state) return;
  n.state = state;
  changes.changedNodes.push_back(node);
}

// Sets the folders below `node` but not `node` itself, and records none of them; callers report
// them through changedSubtree.
void TreeSelection::SetSubtreeState(std::uint32_t node, std::uint8_t state) {
  std::vector<std::uint32_t> pending{node};
  while (!pending.empty()) {
    const std::uint32_t at = pending.back();
    pending.pop_back();
    const TreeNode& n = index_.Node(at);
    for (std::uint32_t k = 0; k < n.folderCount; ++k) {
      index_.Node(n.firstFolder + k).state = state;
      if (index_.Node(n.firstFolder + k).folderCount) pending.push_back(n.firstFolder + k);
    }
  }
}

void TreeSelection::TickWalk(std::uint32_t start, std::uint8_t s, Changes& changes) {
  for (std::uint32_t at = start; at != kNoNode; at = index_.Node(at).parent) {
    RecoveredItem* j = index_.Node(at).item;
    j->CheckMark = 1;
    SetState(at, s == kStatePartial || HasUntickedChild(j) ? kStatePartial : kStateTicked, changes);
  }
}

// Each step reads the mark the previous step wrote, so the climb must start at the lowest folder.
// One ticked child, even a partly ticked folder, is enough to keep a folder at partial.
void TreeSelection::UntickWalk(std::uint32_t start, Changes& changes) {
  for (std::uint32_t at = start; at != kNoNode; at = index_.Node(at).parent) {
    RecoveredItem* j = index_.Node(at).item;
    if (HasTickedChild(j)) {
      j->CheckMark = 1;
      SetState(at, kStatePartial, changes);
    } else {
      j->CheckMark = 0;
      SetState(at, kStateUnticked, changes);
    }
  }
}

TreeSelection::Changes TreeSelection::TickTreeNode(std::uint32_t node) {
  Changes changes;
  RecoveredItem* item = index_.Node(node).item;
  // A partly ticked folder carries 1, so toggling it unticks the whole subtree.
  item->CheckMark = item->CheckMark != 0 ? 0 : 1;
  SetState(node, item->CheckMark ? kStateTicked : kStateUnticked, changes);
  SetSubtreeState(node, index_.Node(node).state);
  changes.changedSubtree = node;
  MarkSubtree(node, item->CheckMark);

  for (RecoveredItem* up = item->Parent; up; up = up->Parent) {
    up->CheckMark = item->CheckMark != 0 || HasTickedChild(up) ? 1 : 0;
  }
  // Recount reads marks, not states, and the loop above has settled them; the walks below write
  // the same marks again while updating the states.
  Recount();

  const std::uint32_t parent = index_.Node(node).parent;
  if (parent != kNoNode) {
    if (!item->FirstChild || !HasTickedChild(item)) {
      UntickWalk(parent, changes);
    } else if (!HasUntickedChild(item)) {
      TickWalk(parent, kStateTicked, changes);
    } else {
      TickWalk(parent, kStatePartial, changes);
    }
  }
  return changes;
}

TreeSelection::Changes TreeSelection::TickListItem(std::uint32_t current, RecoveredItem* item) {
  RecoveredItem* const items[] = {item};
  return MarkListItems(current, items, item->CheckMark != 0 ? 0 : 1);
}

TreeSelection::Changes TreeSelection::MarkListItems(std::uint32_t current,
                                                    std::span<RecoveredItem* const> items,
                                                    std::uint8_t mark) {
  Changes changes;
  // Normalized because the loop compares it with CheckMark by equality: a 2 would match no ticked
  // row.
  mark = mark != 0 ? 1 : 0;
  std::size_t folders = 0;
  const std::uint8_t wanted = mark ? kStateTicked : kStateUnticked;
  for (RecoveredItem* item : items) {
    // Files have no node and take only the mark; a folder row also needs its state and subtree
    // set.
    const auto child = item->IsFolder() ? index_.ChildNodeOf(current, item) : std::nullopt;
    // A partly ticked folder carries the mark already, yet ticking it still ticks it whole.
    if (item->CheckMark == mark && (!child || index_.Node(*child).state == wanted)) continue;
    item->CheckMark = mark;
    if (!child) continue;
    SetState(*child, wanted, changes);
    SetSubtreeState(*child, index_.Node(*child).state);
    MarkSubtree(*child, mark);
    // One folder: only its subtree changed; more: everything below the listed folder.
    changes.changedSubtree = ++folders == 1 ? *child : current;
  }

  // Counted after all rows are marked, since the result covers the rows that were not passed in
  // too. Of 3 rows, 0 unticked gives ticked, 3 gives unticked and 1 gives partial.
  const auto rows = index_.Children(current);
  std::size_t unticked = 0;
  for (const RecoveredItem* c : rows) unticked += c->CheckMark == 0 ? 1 : 0;
  const std::uint8_t s = unticked == 0             ? kStateTicked
                         : unticked == rows.size() ? kStateUnticked
                                                   : kStatePartial;
  SetState(current, s, changes);
  const std::uint32_t parent = index_.Node(current).parent;
  if (s == kStateUnticked) {
    // Set before the climb, because UntickWalk looks at this mark when it judges the parent.
    index_.Node(current).item->CheckMark = 0;
    if (parent != kNoNode) UntickWalk(parent, changes);
  } else {
    index_.Node(current).item->CheckMark = 1;
    if (parent != kNoNode) TickWalk(parent, s, changes);
  }
  // Must follow the climb: Recount skips whatever lies below a folder with mark 0, so the
  // ancestors' marks have to be final.
  Recount();
  return changes;
}

namespace {

// How far ahead of the item at hand the walks below fetch the next ones.
constexpr std::size_t kFetchAhead = 16;

template <class Visit>
void ForEachChild(std::span<RecoveredItem* const> children, Visit&& visit) {
  const std::size_t n = children.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The bound keeps the array read inside the span: with 20 children, only k = 0 to 3 fetch
    // ahead. The 1 announces a write to the item.
    if (k + kFetchAhead < n) __builtin_prefetch(children[k + kFetchAhead], 1);
    visit(children[k]);
  }
}

}  // namespace

// Marks the children of each folder reached, files and folders alike, but not the item of `node`,
// which the callers mark themselves.
void TreeSelection::MarkSubtree(std::uint32_t node, std::uint8_t mark) {
  std::vector<std::uint32_t> pending{node};
  while (!pending.empty()) {
    const std::uint32_t at = pending.back();
    pending.pop_back();
    ForEachChild(index_.Children(at), [mark](RecoveredItem* c) { c->CheckMark = mark; });
    const TreeNode& n = index_.Node(at);
    for (std::uint32_t k = 0; k < n.folderCount; ++k) pending.push_back(n.firstFolder + k);
  }
}

void TreeSelection::Recount() {
  TreeTotals& t = totals_;
  t.SelectedFiles = 0;
  t.SelectedFolders = 0;
  t.SelectedBytes = 0;
  const std::uint32_t count = index_.NodeCount();
  if (count == 0) return;
  // Breadth-first nodes: a parent's entry is settled before its children's.
  std::vector<std::uint8_t> entered(count, 0);
  for (std::uint32_t at = 0; at < count; ++at) {
    const TreeNode& n = index_.Node(at);
    // A ticked folder below one that was not entered stays out, as in RecountSelection. Node 0 is
    // tested first because its parent is kNoNode, which is no valid position in `entered`.
    if (n.item->CheckMark == 0 || (at != 0 && !entered[n.parent])) continue;
    entered[at] = 1;
    if (n.childCount) ++t.SelectedFolders;
    ForEachChild(index_.Children(at), [&t](const RecoveredItem* c) {
      if (c->CheckMark != 0 && !c->IsFolder()) {
        ++t.SelectedFiles;
        t.SelectedBytes += c->Size;
      }
    });
  }
}

void TreeSelection::RestoreStates() {
  // Breadth-first nodes: every child folder's state is settled before its parent's.
  for (std::uint32_t at = index_.NodeCount(); at-- > 0;) {
    TreeNode& n = index_.Node(at);
    if (n.item->CheckMark == 0) {
      n.state = kStateUnticked;
      continue;
    }
    bool whole = true;
    for (const RecoveredItem* c : index_.Children(at)) whole = whole && c->CheckMark != 0;
    // Marks alone cannot settle this, since a partly ticked child folder also carries 1; its
    // state, already computed, decides.
    for (std::uint32_t k = 0; whole && k < n.folderCount; ++k) {
      whole = index_.Node(n.firstFolder + k).state == kStateTicked;
    }
    n.state = whole ? kStateTicked : kStatePartial;
  }
}

bool TreeSelection::SaveAllowed() const {
  // The node count is checked first because an empty index has no node 0. Ticked folders without a
  // ticked file do not suffice.
  return index_.NodeCount() > 0 && index_.Node(0).state != kStateUnticked &&
         totals_.SelectedFiles != 0;
}

}  // namespace velmora
