// Totals of the finished tree and of the user's selection, read by the pages and the save engine.
#pragma once

#include <cstdint>

#include "volume/recovered_item.h"

namespace velmora {

extern std::uint32_t TotalFiles;
extern std::uint32_t TotalFolders;
extern std::uint64_t TotalBytes;
extern std::uint32_t SelectedFiles;
extern std::uint32_t SelectedFolders;
extern std::uint64_t SelectedBytes;

// Counts every file and folder below `root` (not `root` itself) into the totals.
void CountTree(const RecoveredItem* root);
// Counts one item into the totals, for walks that do other work and count on the way.
void AddToTotals(const RecoveredItem& item);

// Calls visit(item, depth) for every item below `root`, depth first in child order, without
// recursion; depth is 0 for root's children. visit returns false to skip an item's children.
// Given a mutable root, visit may change the items (not the links).
template <class Item, class Visit>
void WalkTree(Item* root, Visit&& visit) {
  struct Frame {
    Item* item;
    int depth;
  };
  std::vector<Frame> stack;
  if (root && root->FirstChild) stack.push_back({root->FirstChild, 0});
  while (!stack.empty()) {
    const Frame top = stack.back();
    stack.pop_back();
    if (top.item->NextSibling) stack.push_back({top.item->NextSibling, top.depth});
    if (visit(top.item, top.depth) && top.item->FirstChild) {
      stack.push_back({top.item->FirstChild, top.depth + 1});
    }
  }
}

}  // namespace velmora
