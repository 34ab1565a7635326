/*
 * Collects visited runs into a list, and frees a list's storage by shrinking it after clearing.
 */
#include "ntfs/data_runs.h"

namespace velmora {

RunList DecodeDataRuns(std::span<const std::uint8_t> buffer, std::size_t offset) {
  RunList runs;
  ForEachDataRun(buffer, offset, [&](const DataRun& run) {
    runs.push_back(run);
    return true;
  });
  return runs;
}

void FreeDataRuns(RunList& list) {
  list.clear();
  list.shrink_to_fit();
}

}  // namespace velmora
