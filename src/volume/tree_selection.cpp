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
  for (RecoveredItem* up = item->Parent; up; up = up->Parent) {
    up->CheckMark = mark != 0 || HasTickedChild(up) ? 1 : 0;
  }
}

void ClearCheckMarks(RecoveredItem* root) {
  if (root) MarkSubtree(root, 0);
}

void RecountSelection() {
  SelectedFiles = 0;
  SelectedFolders = 0;
  SelectedBytes = 0;
  if (!RootItem || RootItem->CheckMark == 0) return;
  // Folders are counted after their subtree, as the walk leaves them.
  if (RootItem->FirstChild) ++SelectedFolders;
  WalkTree(RootItem, [](const RecoveredItem* item, int) {
    if (item->CheckMark == 0) return false;
    if (!item->IsFolder()) {
      ++SelectedFiles;
      SelectedBytes += item->Size;
    } else if (item->FirstChild) {
      ++SelectedFolders;
    }
    return true;
  });
}

void TreeSelection::SetState(std::uint32_t node, std::uint8_t state, Changes& changes) {
  TreeNode& n = index_.Node(node);
  if (n.state == state) return;
  n.state = state;
  changes.changedNodes.push_back(node);
}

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
  item->CheckMark = item->CheckMark != 0 ? 0 : 1;
  SetState(node, item->CheckMark ? kStateTicked : kStateUnticked, changes);
  SetSubtreeState(node, index_.Node(node).state);
  changes.changedSubtree = node;
  MarkSubtree(item, item->CheckMark);

  for (RecoveredItem* up = item->Parent; up; up = up->Parent) {
    up->CheckMark = item->CheckMark != 0 || HasTickedChild(up) ? 1 : 0;
  }
  RecountSelection();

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
  Changes changes;
  item->CheckMark = item->CheckMark != 0 ? 0 : 1;

  const auto rows = index_.Children(current);
  std::size_t unticked = 0;
  for (const RecoveredItem* c : rows) unticked += c->CheckMark == 0 ? 1 : 0;
  const std::uint8_t s = unticked == 0 ? kStateTicked
                         : unticked == rows.size() ? kStateUnticked
                                                   : kStatePartial;

  if (const auto child = index_.ChildNodeOf(current, item)) {
    SetState(*child, item->CheckMark ? kStateTicked : kStateUnticked, changes);
    if (item->CheckMark) {
      TickWalk(current, s, changes);
    } else {
      UntickWalk(current, changes);
    }
    SetSubtreeState(*child, index_.Node(*child).state);
    changes.changedSubtree = *child;
  } else {
    SetState(current, s, changes);
    const std::uint32_t parent = index_.Node(current).parent;
    if (s == kStateUnticked) {
      index_.Node(current).item->CheckMark = 0;
      if (parent != kNoNode) UntickWalk(parent, changes);
    } else {
      index_.Node(current).item->CheckMark = 1;
      if (parent != kNoNode) TickWalk(parent, s, changes);
    }
  }

  if (item->IsFolder()) MarkSubtree(item, item->CheckMark);
  RecountSelection();
  return changes;
}

bool TreeSelection::SaveAllowed() const {
  return index_.NodeCount() > 0 && index_.Node(0).state != kStateUnticked && SelectedFiles != 0;
}

}  // namespace velmora
