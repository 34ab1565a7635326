// NTFS data-run lists: decoding, and the $MFT's own run list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

struct DataRun {
  std::uint32_t ClusterCount = 0;
  std::uint64_t Lcn = 0;  // absolute first cluster; 0 for a sparse run
  bool operator==(const DataRun&) const = default;
};

using RunList = std::vector<DataRun>;

// Decodes the run list starting at buffer[offset]; never reads past the buffer.
RunList DecodeDataRuns(std::span<const std::uint8_t> buffer, std::size_t offset);
void FreeDataRuns(RunList& list);

// Run list of $MFT's own $DATA; built by PrepareMft, emptied at the end of every MFT scan.
extern RunList MftRunList;
// Records the $MFT holds; the MFT scan's progress total.
extern std::uint32_t MftRecordCount;

}  // namespace velmora
