// Leaving files of chosen types out of a save.
#pragma once

#include "volume/recovered_item.h"

namespace velmora {

// Unticks every ticked file, in the sibling chain from `first` and below its ticked folders,
// whose extension is in ExcludedTypeList (compared without regard to case, as the file systems
// compare names). Unticked folders are not entered.
void ApplyExcludedTypes(RecoveredItem* first);

// Empties ExcludedTypeList: the exclusion is applied once per save.
void FreeExcludedTypes();

}  // namespace velmora
