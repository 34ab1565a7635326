/*
 * Owns the shared result list, which each sweep empties before filling.
 */
#include "partitions/lost_partition_list.h"

namespace velmora {

std::vector<PartitionRecord> LostPartitionList;

void FreeLostPartitions() { LostPartitionList.clear(); }

}  // namespace velmora
