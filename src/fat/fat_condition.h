// Whether each deleted FAT file's content can still be there, from the state of the FAT entries
// of the clusters its copy would read.
#pragma once

#include <memory>

#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

class FatTable;

// The FAT of a volume (the first copy, the second where the first fails), read once, in large
// requests, when one is made; a scan keeps one for its folder walk, which judges every file it
// makes. Clusters whose FAT part can be read from neither copy leave "unknown".
class FatConditions {
 public:
  explicit FatConditions(const VolumeState& volume);
  ~FatConditions();
  FatConditions(const FatConditions&) = delete;
  FatConditions& operator=(const FatConditions&) = delete;

  // The condition of a deleted file from the FAT.
  ItemCondition Judge(const RecoveredItem& item) const;
  // True when the FAT gives `cluster` as free (a carve searches only those).
  bool ClusterFree(std::uint32_t cluster) const;

  // After the walk: deleted files whose consecutive clusters overlap another deleted file's (or
  // a deleted folder's first cluster) become "conflict" where they were "intact" or
  // "unconfirmed". A "partial" file claims its clusters up to the first one taken now.
  void MarkConflicts(RecoveredItem* root) const;

 private:
  const PartitionRecord& partition_;
  std::unique_ptr<FatTable> table_;
};

// Sets the condition of a file the walk made, with its Size, Key and Flags final: "live" when it
// is in use; otherwise from `conditions`, "unknown" when there are none.
void JudgeFatItem(RecoveredItem& item, const FatConditions* conditions);

}  // namespace velmora
