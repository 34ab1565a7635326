// A flat index of a finished recovered-item tree for the found-data page: per folder its child
// folders and its children in sibling order, built in one pass, so views look rows up in O(1)
// instead of walking sibling lists.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "volume/recovered_item.h"

namespace velmora {

inline constexpr std::uint32_t kNoNode = 0xFFFFFFFF;

// Check image states of a folder in the tree.
inline constexpr std::uint8_t kStateUnticked = 1;
inline constexpr std::uint8_t kStatePartial = 2;
inline constexpr std::uint8_t kStateTicked = 3;

// One folder of the tree. Nodes are laid out breadth first, so a folder's child folders are
// consecutive nodes starting at firstFolder.
struct TreeNode {
  RecoveredItem* item = nullptr;
  std::uint32_t parent = kNoNode;  // node of the parent folder; kNoNode for the root
  std::uint32_t row = 0;           // among the parent's child folders
  std::uint32_t firstFolder = 0;   // node of the first child folder
  std::uint32_t folderCount = 0;
  std::uint32_t firstChild = 0;  // offset of the first child in the children array
  std::uint32_t childCount = 0;
  std::uint8_t state = kStateUnticked;  // the folder's check image in the tree
};

class TreeIndex {
 public:
  // Indexes every folder below and including `root` (node 0). The tree must not change while
  // the index is in use. Knowing how many items and folders lie below the root (CountTree)
  // spares the arrays their growth.
  explicit TreeIndex(RecoveredItem* root, std::size_t itemsBelow = 0, std::size_t foldersBelow = 0);

  std::uint32_t NodeCount() const { return static_cast<std::uint32_t>(nodes_.size()); }
  const TreeNode& Node(std::uint32_t node) const { return nodes_[node]; }
  TreeNode& Node(std::uint32_t node) { return nodes_[node]; }
  // Node of the `row`-th child folder of `node`.
  std::uint32_t ChildFolder(std::uint32_t node, std::uint32_t row) const {
    return nodes_[node].firstFolder + row;
  }
  // Files and folders directly in the folder of `node`, in sibling order.
  std::span<RecoveredItem* const> Children(std::uint32_t node) const {
    const TreeNode& n = nodes_[node];
    return {children_.data() + n.firstChild, n.childCount};
  }
  // The node of `folder`, found down its chain of parents; none when it is not indexed.
  std::optional<std::uint32_t> NodeOf(const RecoveredItem* folder) const;
  // Among the child folders of `node`, the one of `folder`.
  std::optional<std::uint32_t> ChildNodeOf(std::uint32_t node, const RecoveredItem* folder) const;

 private:
  std::vector<TreeNode> nodes_;
  std::vector<RecoveredItem*> children_;
};

// List columns the rows of a folder can be sorted by.
enum class SortColumn {
  Name = 0,
  Size = 1,
  AccessDate = 2,
  CreationDate = 3,
  Condition = 4,
  Modified = 5
};

// Sorts rows by one column, stably: names as text without regard to case, sizes as numbers,
// dates as calendar dates (a word that is no date comes first), conditions as unknown, intact,
// partial, overwritten, live, modification times as times (an unknown one first).
void SortItems(std::vector<RecoveredItem*>& rows, SortColumn column, bool ascending);

}  // namespace velmora
