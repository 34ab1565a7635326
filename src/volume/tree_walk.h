// Visiting every item below a folder of the recovered-item tree, depth first and without
// recursion, since trees from damaged disks can be very deep.
#pragma once

#include <vector>

namespace velmora {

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
