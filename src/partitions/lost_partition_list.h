// The volumes found by the lost-partition search, in the order found.
#pragma once

#include <vector>

#include "volume/volume_context.h"

namespace velmora {

// Filled by SearchLostPartitions; read by the front ends after the search ended.
extern std::vector<PartitionRecord> LostPartitionList;

void FreeLostPartitions();

}  // namespace velmora
