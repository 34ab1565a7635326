#include "volume/recovered_tree.h"

#include <unordered_map>

namespace velmora {

namespace {

void Unlink(RecoveredItem* item) {
  RecoveredItem* parent = item->Parent;
  if (!parent) return;
  if (parent->FirstChild == item) {
    parent->FirstChild = item->NextSibling;
  } else {
    for (RecoveredItem* c = parent->FirstChild; c; c = c->NextSibling) {
      if (c->NextSibling == item) {
        c->NextSibling = item->NextSibling;
        break;
      }
    }
  }
  item->NextSibling = nullptr;
  item->Parent = nullptr;
}

}  // namespace

// Cuts every loop of parent links among the indexed folders: one folder of each loop is
// unlinked and marked as having no known parent, so adoption brings the loop under the root.
void RecoveredTree::BreakFolderLoops() {
  enum : std::uint8_t { kOpen = 1, kSettled = 2 };
  std::unordered_map<const RecoveredItem*, std::uint8_t> state;
  state.reserve(FolderIndex.size());
  std::vector<RecoveredItem*> path;
  for (auto& [key, folder] : FolderIndex) {
    path.clear();
    RecoveredItem* at = folder;
    while (at && at != RootItem) {
      auto [it, fresh] = state.try_emplace(at, kOpen);
      if (!fresh) {
        if (it->second == kOpen) {  // back on this walk's own path: a loop
          Unlink(at);
          at->ParentKey = 0;
        }
        break;
      }
      path.push_back(at);
      at = at->Parent;
    }
    for (RecoveredItem* p : path) state[p] = kSettled;
  }
}

RecoveredItem* RecoveredTree::NewItem() {
  if (!freeItems_.empty()) {
    RecoveredItem* item = freeItems_.back();
    freeItems_.pop_back();
    return item;
  }
  return &itemArena_.emplace_back();
}

void RecoveredTree::FreeItem(RecoveredItem* item) {
  if (!item) return;
  *item = RecoveredItem{};
  freeItems_.push_back(item);
}

RecoveredItem* RecoveredTree::FindOrAddFolder(RecoveredItem* folder) {
  return FolderIndex.try_emplace(folder->Key, folder).first->second;
}

void RecoveredTree::AttachItem(RecoveredItem* head) {
  if (!head) return;
  RecoveredItem*& slot = FolderIndex[head->ParentKey];
  if (!slot) {
    RecoveredItem* placeholder = NewItem();
    placeholder->Key = head->ParentKey;
    placeholder->ParentKey = 0;
    placeholder->Flags = Folder;
    SetName(*placeholder, PlaceholderName(head->ParentKey));
    slot = placeholder;
  }
  AttachItemTo(slot, head);
}

void RecoveredTree::AdoptOrphanFolders() {
  if (!RootItem) return;
  BreakFolderLoops();
  RecoveredItem* last = RootItem->FirstChild;
  while (last && last->NextSibling) last = last->NextSibling;
  for (auto& [key, folder] : FolderIndex) {
    // A folder already hung somewhere stays there, even with no known parent (NTFS parent
    // reference 0 puts it under "#0"): adopting it too would list it, and save it, twice.
    if (folder == RootItem || folder->ParentKey != 0 || folder->Parent) continue;
    if (last) {
      last->NextSibling = folder;
    } else {
      RootItem->FirstChild = folder;
    }
    folder->NextSibling = nullptr;
    folder->Parent = RootItem;
    folder->ParentKey = RootItem->Key;
    last = folder;
  }
}

void RecoveredTree::PruneEmptyFolders(RecoveredItem* folder) {
  if (!folder) return;
  // Depth first without recursion: trees from damaged disks can be very deep.
  struct Frame {
    RecoveredItem* folder;
    RecoveredItem* previous;  // last surviving child so far
    RecoveredItem* child;     // next child to look at
  };
  std::vector<Frame> stack{{folder, nullptr, folder->FirstChild}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.child) {
      RecoveredItem* done = top.folder;
      stack.pop_back();
      if (stack.empty()) break;
      Frame& up = stack.back();
      RecoveredItem* next = done->NextSibling;
      if (!done->FirstChild) {
        if (up.previous) {
          up.previous->NextSibling = next;
        } else {
          up.folder->FirstChild = next;
        }
        FreeItem(done);
      } else {
        up.previous = done;
      }
      up.child = next;
      continue;
    }
    RecoveredItem* child = top.child;
    if (child->IsFolder()) {
      stack.push_back({child, nullptr, child->FirstChild});
    } else {
      top.previous = child;
      top.child = child->NextSibling;
    }
  }
}

void RecoveredTree::FreeFolderIndex() { FolderIndex.clear(); }

void RecoveredTree::FreeItemTree(RecoveredItem* folder) {
  if (!folder) return;
  std::vector<RecoveredItem*> pending;
  for (RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) pending.push_back(c);
  folder->FirstChild = nullptr;
  while (!pending.empty()) {
    RecoveredItem* item = pending.back();
    pending.pop_back();
    for (RecoveredItem* c = item->FirstChild; c; c = c->NextSibling) pending.push_back(c);
    FreeItem(item);
  }
}

void RecoveredTree::FreeWholeTree() {
  FolderIndex.clear();
  RootItem = nullptr;
  freeItems_.clear();
  freeItems_.shrink_to_fit();
  itemArena_.clear();
  itemArena_.shrink_to_fit();
  names_.Clear();
  Totals = TreeTotals{};
  // The Find criteria are the user's, not the volume's: the next tree is searched with them too.
  Find.StartFindSeries();
}

}  // namespace velmora
