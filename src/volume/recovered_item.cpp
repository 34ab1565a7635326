/*
 * Owns the recovered items and their names, and links them into a tree while a scan runs. A scan
 * indexes folders by key and attaches chains of items to them, with placeholders standing in for
 * parents not seen yet. AdoptOrphanFolders then brings the parentless folders under RootItem,
 * which must be set by then, and pruning can drop the empty ones. Items come from an arena and are
 * recycled through a free list, while name text is given back only when FreeWholeTree drops
 * everything.
 */
#include "volume/recovered_item.h"

#include <deque>
#include <unordered_map>

namespace velmora {

RecoveredItem* RootItem = nullptr;
std::map<std::uint32_t, RecoveredItem*> FolderIndex;

namespace {

// A deque keeps existing elements in place as it grows at the end, which the raw pointers between
// items depend on.
std::deque<RecoveredItem> itemArena;
std::vector<RecoveredItem*> freeItems;

// The name store: blocks filled front to back, and the rare very long name in one of its own;
// freed with the tree.
constexpr std::size_t kNameBlockUnits = 32 * 1024;
std::vector<std::unique_ptr<char16_t[]>> nameBlocks;
std::vector<std::unique_ptr<char16_t[]>> longNames;
// Starting at "full" makes the first StoreUnits call allocate a block, so back() is not reached on
// an empty vector.
std::size_t nameBlockUsed = kNameBlockUnits;  // units taken in nameBlocks.back()

char16_t* StoreUnits(std::size_t units) {
  // Long names get their own allocation, so starting a new block leaves fewer than 8192 units
  // unused in the old one.
  if (units > kNameBlockUnits / 4) {
    return longNames.emplace_back(std::make_unique_for_overwrite<char16_t[]>(units)).get();
  }
  if (kNameBlockUnits - nameBlockUsed < units) {
    nameBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(kNameBlockUnits));
    nameBlockUsed = 0;
  }
  char16_t* at = nameBlocks.back().get() + nameBlockUsed;
  nameBlockUsed += units;
  return at;
}

void Unlink(RecoveredItem* item) {
  RecoveredItem* parent = item->Parent;
  if (!parent) return;
  // Siblings are singly linked, so removing any but the first child means searching for the one
  // before it.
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

// Cuts every loop of parent links among the indexed folders: one folder of each loop is
// unlinked and marked as having no known parent, so adoption brings the loop under the root.
void BreakFolderLoops() {
  enum : std::uint8_t { kOpen = 1, kSettled = 2 };
  std::unordered_map<const RecoveredItem*, std::uint8_t> state;
  state.reserve(FolderIndex.size());
  std::vector<RecoveredItem*> path;
  for (auto& [key, folder] : FolderIndex) {
    path.clear();
    RecoveredItem* at = folder;
    while (at && at != RootItem) {
      // Each walk climbs the parent links from one folder. Meeting a settled folder ends it, as
      // the way up from there was checked before; meeting an open one means the walk has come
      // round. With A under B and B under A, the walk from A returns to A, which is cut loose and
      // keeps B below it.
      auto [it, fresh] = state.try_emplace(at, kOpen);
      if (!fresh) {
        if (it->second == kOpen) {  // back on this walk's own path: a loop
          Unlink(at);
          // Adoption skips folders with a nonzero ParentKey, so unlinking alone would leave this
          // one outside the tree.
          at->ParentKey = 0;
        }
        break;
      }
      path.push_back(at);
      at = at->Parent;
    }
    // Without this, a later walk joining this path would take it for a loop and cut a sound link.
    for (RecoveredItem* p : path) state[p] = kSettled;
  }
}

}  // namespace

void ItemName::Assign(std::u16string_view text) {
  if (text.empty()) {
    stored_ = nullptr;
    return;
  }
  // The length is kept in one 16-bit unit in front of the text, so longer names are cut at 65535
  // units.
  const std::size_t length = std::min<std::size_t>(text.size(), 0xFFFF);
  char16_t* at = StoreUnits(length + 1);
  at[0] = static_cast<char16_t>(length);
  std::copy_n(text.begin(), length, at + 1);
  stored_ = at;
}

RecoveredItem* NewItem() {
  if (!freeItems.empty()) {
    // Recycled items were reset by FreeItem, so they are as blank as new ones.
    RecoveredItem* item = freeItems.back();
    freeItems.pop_back();
    return item;
  }
  return &itemArena.emplace_back();
}

// Use it once per item: a second call would put the address on the free list twice, and NewItem
// would hand it out to two owners. Children are not freed along with it.
void FreeItem(RecoveredItem* item) {
  if (!item) return;
  *item = RecoveredItem{};
  freeItems.push_back(item);
}

std::u16string PlaceholderName(std::uint32_t key) {
  const std::string text = "#" + std::to_string(key);
  return std::u16string(text.begin(), text.end());
}

void CopyItemIdentity(RecoveredItem& to, const RecoveredItem& from) {
  to.CreationDate = from.CreationDate;
  to.AccessDate = from.AccessDate;
  to.ModifiedTime = from.ModifiedTime;
  to.ParentKey = from.ParentKey;
  to.Key = from.Key;
  // The condition bits come along, as they share this byte with the record flags.
  to.Flags = from.Flags;
  to.Name = from.Name;
}

RecoveredItem* FindOrAddFolder(RecoveredItem* folder) {
  // An existing entry is not replaced. When the result differs from `folder`, the key was taken
  // and `folder` has not been indexed.
  return FolderIndex.try_emplace(folder->Key, folder).first->second;
}

void AttachItem(RecoveredItem* head) {
  if (!head) return;
  // Indexing creates a null entry for an unknown key, and the reference lets the placeholder be
  // stored without a second lookup.
  RecoveredItem*& slot = FolderIndex[head->ParentKey];
  if (!slot) {
    RecoveredItem* placeholder = NewItem();
    placeholder->Key = head->ParentKey;
    // Marks the placeholder as parentless, so that adoption picks it up if nothing else gives it a
    // parent.
    placeholder->ParentKey = 0;
    placeholder->Flags = Folder;
    placeholder->Name = PlaceholderName(head->ParentKey);
    slot = placeholder;
  }
  AttachItemTo(slot, head);
}

void AttachItemTo(RecoveredItem* folder, RecoveredItem* head) {
  if (!folder || !head) return;
  RecoveredItem* last = head;
  // The walk follows NextSibling to its end, so the chain must not be part of another folder's
  // list. Chain A, B put into a folder holding X, Y gives A, B, X, Y.
  for (RecoveredItem* item = head; item; item = item->NextSibling) {
    item->Parent = folder;
    last = item;
  }
  last->NextSibling = folder->FirstChild;
  folder->FirstChild = head;
}

void AdoptOrphanFolders() {
  if (!RootItem) return;
  // This must come first: folders in a loop all have a parent, so the test below would pass them
  // over and they would stay unreachable from the root.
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

void PruneEmptyFolders(RecoveredItem* folder) {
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
      // Read before the folder may be freed, since FreeItem clears its links.
      RecoveredItem* next = done->NextSibling;
      // A folder is judged after its children, so emptiness travels upwards: if A holds only B and
      // B is empty, B goes first and then A. The starting folder is kept even when empty.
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
      // The parent's `child` stays on this folder until its frame is popped, where it moves on to
      // the next sibling.
      stack.push_back({child, nullptr, child->FirstChild});
    } else {
      top.previous = child;
      top.child = child->NextSibling;
    }
  }
}

void FreeFolderIndex() { FolderIndex.clear(); }

void FreeItemTree(RecoveredItem* folder) {
  if (!folder) return;
  std::vector<RecoveredItem*> pending;
  for (RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) pending.push_back(c);
  folder->FirstChild = nullptr;
  while (!pending.empty()) {
    RecoveredItem* item = pending.back();
    pending.pop_back();
    // Children are queued before FreeItem wipes the link to them. Siblings are queued together for
    // the same reason, and the explicit list keeps deep trees off the call stack.
    for (RecoveredItem* c = item->FirstChild; c; c = c->NextSibling) pending.push_back(c);
    FreeItem(item);
  }
}

void AppendSector(RecoveredItem* item, std::uint64_t sector) {
  if (sector == 0) {
    item->SectorList.clear();
    return;
  }
  item->SectorList.push_back(sector);
}

void FreeWholeTree() {
  FolderIndex.clear();
  RootItem = nullptr;
  // The free list points into the arena and has to go with it, or NewItem would hand out addresses
  // of destroyed items.
  freeItems.clear();
  freeItems.shrink_to_fit();
  itemArena.clear();
  itemArena.shrink_to_fit();
  nameBlocks.clear();
  nameBlocks.shrink_to_fit();
  longNames.clear();
  longNames.shrink_to_fit();
  // Back to "full", as no block is left for the next name to go into.
  nameBlockUsed = kNameBlockUnits;
}

}  // namespace velmora
