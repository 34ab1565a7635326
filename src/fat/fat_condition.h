// Whether each deleted FAT file's content can still be there, from the state of the FAT entries
// of the clusters its copy would read.
#pragma once

#include "volume/recovered_item.h"

namespace velmora {

// Sets the condition of every file below `root`: live files "live"; deleted ones from the first
// FAT, read once in large requests. Clusters whose FAT part cannot be read leave "unknown".
void JudgeFatConditions(RecoveredItem* root);

}  // namespace velmora
