// The saved-scan reader on any bytes: a file it accepts gives a whole tree (every item linked to
// its parent, as many as the file records, names within bounds); one it refuses gives a message
// and no tree.
#include <span>
#include <vector>

#include "saved_scan/scan_file.h"
#include "volume/tree_walk.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RecoveredTree tree;
  SavedScanInfo info;
  const TableText failure = ReadSavedScanBytes(std::span<const std::uint8_t>(data, size),
                                               "fuzz.velmora-scan", tree, info);
  if (!failure.empty()) {
    if (tree.RootItem != nullptr) __builtin_trap();
    return 0;
  }
  if (tree.RootItem == nullptr || tree.RootItem->Parent != nullptr) __builtin_trap();
  std::uint64_t count = 1;
  WalkTree(tree.RootItem, [&count](const RecoveredItem* item, int) {
    ++count;
    // Every 3-bit condition is one the tree knows, so a condition cannot be out of range.
    if (item->Parent == nullptr || item->Name.size() > kMaxSavedNameUnits ||
        item->SectorList.size() > kMaxSavedSectors) {
      __builtin_trap();
    }
    bool listed = false;
    for (const RecoveredItem* c = item->Parent->FirstChild; c && !listed; c = c->NextSibling) {
      listed = c == item;
    }
    if (!listed) __builtin_trap();
    return true;
  });
  if (count != info.ItemCount) __builtin_trap();
  return 0;
}
