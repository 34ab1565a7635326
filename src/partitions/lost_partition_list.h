// The volumes found by the lost-partition search, in the order found.
#pragma once

#include <vector>

#include "volume/volume_context.h"

namespace velmora {

// Filled by SearchLostPartitions; read by the front ends after the search ended. The recovery
// that searched owns it.
using LostPartitions = std::vector<PartitionRecord>;

void FreeLostPartitions(LostPartitions& list);

}  // namespace velmora
