// Whether each deleted FAT file's content can still be there, from the state of the FAT entries
// of the clusters its copy would read.
#pragma once

#include <memory>

#include "volume/recovered_item.h"

namespace velmora {

class FatTable;

// While one lives (on the scan's thread), the folder walk judges every file it makes: the first
// FAT is read once, in large requests, when it is made. Clusters whose FAT part cannot be read
// leave "unknown".
class FatConditions {
 public:
  FatConditions();
  ~FatConditions();
  FatConditions(const FatConditions&) = delete;
  FatConditions& operator=(const FatConditions&) = delete;

 private:
  std::unique_ptr<FatTable> table_;
};

// Sets the condition of a file the walk made, with its Size, Key and Flags final: "live" when it
// is in use; otherwise from the FAT of the FatConditions alive, "unknown" when there is none.
void JudgeFatItem(RecoveredItem& item);

}  // namespace velmora
