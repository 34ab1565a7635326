// The clusters each deleted file of a FAT or exFAT volume would be read from, gathered after the
// walk, to find files that claim the same clusters: at most one of them can hold its own data.
#pragma once

#include <cstdint>
#include <vector>

#include "volume/recovered_item.h"

namespace velmora {

class ClusterClaims {
 public:
  // Clusters [first, first + count) are read for `item`; a null item claims them for what has no
  // condition of its own (a deleted folder's directory).
  void Add(RecoveredItem* item, std::uint64_t first, std::uint64_t count);

  // Every file whose claim shares a cluster with another item's and whose condition was
  // "intact" or "unconfirmed" becomes "conflict". Sorted once: n log n for n claims.
  void MarkConflicts();

 private:
  struct Claim {
    std::uint64_t First;
    std::uint64_t End;
    RecoveredItem* Item;
  };
  std::vector<Claim> claims_;
};

}  // namespace velmora
