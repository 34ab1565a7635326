/*
 * Holds the shared file, folder and byte counters. AddToTotals adds to whatever is there, while
 * CountTree starts from zero, so counting the same tree twice does not double the totals.
 */
#include "volume/tree_totals.h"

#include "volume/tree_walk.h"

namespace velmora {

std::uint32_t TotalFiles = 0;
std::uint32_t TotalFolders = 0;
std::uint64_t TotalBytes = 0;
std::uint32_t SelectedFiles = 0;
std::uint32_t SelectedFolders = 0;
std::uint64_t SelectedBytes = 0;

void AddToTotals(const RecoveredItem& item) {
  if (item.IsFolder()) {
    ++TotalFolders;
  } else {
    ++TotalFiles;
    TotalBytes += item.Size;
  }
}

void CountTree(const RecoveredItem* root) {
  TotalFiles = TotalFolders = 0;
  TotalBytes = 0;
  WalkTree(root, [](const RecoveredItem* item, int) {
    AddToTotals(*item);
    return true;
  });
}

}  // namespace velmora
