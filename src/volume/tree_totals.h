// Totals of the finished tree and of the user's selection, read by the pages and the save engine.
#pragma once

#include <cstdint>

#include "volume/recovered_item.h"

namespace velmora {

struct TreeTotals {
  std::uint32_t TotalFiles = 0;
  std::uint32_t TotalFolders = 0;
  std::uint64_t TotalBytes = 0;
  std::uint32_t SelectedFiles = 0;
  std::uint32_t SelectedFolders = 0;
  std::uint64_t SelectedBytes = 0;

  // Counts every file and folder below `root` (not `root` itself) into the totals.
  void CountTree(const RecoveredItem* root);
  // Counts one item into the totals, for walks that do other work and count on the way.
  void AddToTotals(const RecoveredItem& item);
};

}  // namespace velmora
