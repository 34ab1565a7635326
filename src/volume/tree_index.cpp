/*
 * Flattens a linked tree of items into two arrays, one of folders in breadth-first order and one
 * of children grouped by folder, and sorts rows of items. The constructor fills both arrays;
 * lookups then go by node number, with NodeOf climbing parent links and coming back down through
 * ChildNodeOf. The arrays hold pointers, not copies, so the items must outlive the index. Sorting
 * needs no index and reorders only the vector it is given.
 */
#include "volume/tree_index.h"

#include <algorithm>

#include "volume/dos_date.h"

namespace velmora {

TreeIndex::TreeIndex(RecoveredItem* root, std::size_t itemsBelow, std::size_t foldersBelow) {
  if (!root) return;
  children_.reserve(itemsBelow);
  nodes_.reserve(foldersBelow + 1);
  nodes_.push_back(TreeNode{.item = root});
  // Breadth first: the node vector is its own queue.
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    RecoveredItem* folder = nodes_[i].item;
    const auto first = static_cast<std::uint32_t>(children_.size());
    // Child folders are appended from here on, so they end up consecutive. With folders A and B in
    // the root and C in A, the nodes are root 0, A 1, B 2, C 3: the root gets firstFolder 1 and A
    // gets 3.
    const auto firstFolder = static_cast<std::uint32_t>(nodes_.size());
    std::uint32_t folders = 0;
    for (RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
      children_.push_back(c);
      if (c->IsFolder()) {
        nodes_.push_back(
            TreeNode{.item = c, .parent = static_cast<std::uint32_t>(i), .row = folders});
        ++folders;
      }
    }
    // Taken only now because push_back above may move the vector and leave an earlier reference
    // dangling.
    TreeNode& n = nodes_[i];
    n.firstChild = first;
    n.childCount = static_cast<std::uint32_t>(children_.size()) - first;
    n.firstFolder = firstFolder;
    n.folderCount = folders;
  }
  nodes_.shrink_to_fit();
  children_.shrink_to_fit();
}

std::optional<std::uint32_t> TreeIndex::ChildNodeOf(std::uint32_t node,
                                                    const RecoveredItem* folder) const {
  const TreeNode& n = nodes_[node];
  for (std::uint32_t k = 0; k < n.folderCount; ++k) {
    if (nodes_[n.firstFolder + k].item == folder) return n.firstFolder + k;
  }
  return std::nullopt;
}

// Climbs to node 0's item, then descends one level per path entry; the root itself gives an empty
// path and so node 0. Running out of parents means the folder hangs elsewhere.
std::optional<std::uint32_t> TreeIndex::NodeOf(const RecoveredItem* folder) const {
  if (nodes_.empty() || !folder) return std::nullopt;
  std::vector<const RecoveredItem*> path;
  for (const RecoveredItem* f = folder; f != nodes_[0].item; f = f->Parent) {
    if (!f) return std::nullopt;
    path.push_back(f);
  }
  std::uint32_t node = 0;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    const auto child = ChildNodeOf(node, *it);
    if (!child) return std::nullopt;
    node = *child;
  }
  return node;
}

namespace {

char16_t FoldCase(char16_t c) {
  // Covers ASCII and the Latin-1 capitals: 0xC9 becomes 0xE9. 0xD7 is left out because it is the
  // multiplication sign, not a letter. Characters outside these ranges compare by code unit.
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

int CompareNames(const std::u16string& a, const std::u16string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Days since the epoch; invalid words sort before every real date.
long long DateValue(std::uint16_t dosDate) {
  const auto date = DosDateToCalendar(dosDate);
  if (!date) return -1;
  // 1980-01-01 is day 3652 and gives 1003652, far above the -1 of an invalid word.
  return std::chrono::sys_days(*date).time_since_epoch().count() + 1000000;
}

}  // namespace

void SortItems(std::vector<RecoveredItem*>& rows, SortColumn column, bool ascending) {
  auto ordered = [&](auto less) {
    if (ascending) {
      std::stable_sort(rows.begin(), rows.end(), less);
    } else {
      // Swapping the arguments, rather than reversing the result, keeps equal rows in their former
      // order when descending too.
      std::stable_sort(rows.begin(), rows.end(),
                       [&](const RecoveredItem* a, const RecoveredItem* b) { return less(b, a); });
    }
  };
  switch (column) {
    case SortColumn::Name:
      ordered([](const RecoveredItem* a, const RecoveredItem* b) {
        return CompareNames(a->Name, b->Name) < 0;
      });
      break;
    case SortColumn::Size:
      ordered([](const RecoveredItem* a, const RecoveredItem* b) { return a->Size < b->Size; });
      break;
    case SortColumn::AccessDate:
      ordered([](const RecoveredItem* a, const RecoveredItem* b) {
        return DateValue(a->AccessDate) < DateValue(b->AccessDate);
      });
      break;
    case SortColumn::CreationDate:
      ordered([](const RecoveredItem* a, const RecoveredItem* b) {
        return DateValue(a->CreationDate) < DateValue(b->CreationDate);
      });
      break;
    case SortColumn::Condition:
      ordered([](const RecoveredItem* a, const RecoveredItem* b) {
        return a->Condition() < b->Condition();
      });
      break;
    case SortColumn::Modified:
      ordered([](const RecoveredItem* a, const RecoveredItem* b) {
        return a->ModifiedTime < b->ModifiedTime;
      });
      break;
  }
}

}  // namespace velmora
