/*
 * Counts files and folders apart, summing bytes for files alone; a full count restarts from zero
 * and leaves the Selected fields untouched.
 */
#include "volume/tree_totals.h"

#include "volume/tree_walk.h"

namespace velmora {

void TreeTotals::AddToTotals(const RecoveredItem& item) {
  if (item.IsFolder()) {
    ++TotalFolders;
  } else {
    ++TotalFiles;
    TotalBytes += item.Size;
  }
}

void TreeTotals::CountTree(const RecoveredItem* root) {
  TotalFiles = TotalFolders = 0;
  TotalBytes = 0;
  WalkTree(root, [this](const RecoveredItem* item, int) {
    AddToTotals(*item);
    return true;
  });
}

}  // namespace velmora
