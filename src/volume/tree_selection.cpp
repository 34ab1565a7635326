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

}  // namespace

void SetCheckMark(RecoveredItem* item, std::uint8_t mark) {
  if (!item) return;
  item->CheckMark = mark;
  WalkTree(item, [mark](RecoveredItem* below, int) {
    below->CheckMark = mark;
    return true;
  });
  for (RecoveredItem* up = item->Parent; up; up = up->Parent) {
    up->CheckMark = mark != 0 || HasTickedChild(up) ? 1 : 0;
  }
}

std::uint64_t UntickOverwritten(RecoveredItem* root) {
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

}  // namespace velmora
