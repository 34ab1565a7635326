/*
 * Empties a result list and asks for its storage back.
 */
#include "partitions/lost_partition_list.h"

namespace velmora {

void FreeLostPartitions(LostPartitions& list) {
  list.clear();
  list.shrink_to_fit();
}

}  // namespace velmora
