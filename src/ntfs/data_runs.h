// NTFS data-run lists: decoding, and the $MFT's own run list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "volume/little_endian.h"

namespace velmora {

struct DataRun {
  std::uint32_t ClusterCount = 0;
  std::uint64_t Lcn = 0;  // absolute first cluster; 0 for a sparse run
  bool operator==(const DataRun&) const = default;
};

using RunList = std::vector<DataRun>;

// Calls visit(run) for each run of the run list starting at buffer[offset], in order, without
// building a list; visit returns false to stop. Never reads past the buffer.
template <class Visit>
void ForEachDataRun(std::span<const std::uint8_t> buffer, std::size_t offset, Visit&& visit) {
  std::size_t p = offset;
  std::uint64_t running = 0;
  while (p < buffer.size()) {
    const std::uint8_t header = buffer[p];
    if (header == 0) break;
    const std::size_t lengthSize = header & 0x0F;
    const std::size_t offsetSize = header >> 4;
    if (lengthSize > 4 || offsetSize > 8) break;
    if (buffer.size() - p - 1 < lengthSize + offsetSize) break;  // the fields would run off the end
    DataRun run;
    run.ClusterCount = static_cast<std::uint32_t>(leN(buffer, p + 1, lengthSize));
    if (offsetSize != 0) {
      const std::uint64_t raw = leN(buffer, p + 1 + lengthSize, offsetSize);
      const unsigned shift = static_cast<unsigned>((8 - offsetSize) * 8);
      // Sign-extend the offset from its top byte.
      const auto delta = static_cast<std::int64_t>(raw << shift) >> shift;
      running += static_cast<std::uint64_t>(delta);
      run.Lcn = running;
    }
    if (!visit(run)) return;
    p += 1 + lengthSize + offsetSize;
  }
}

// Decodes the run list starting at buffer[offset]; never reads past the buffer.
RunList DecodeDataRuns(std::span<const std::uint8_t> buffer, std::size_t offset);
void FreeDataRuns(RunList& list);

// Damage the MFT scan met and passed over, counted for tests and reports.
struct NtfsDamage {
  // Attribute-list entries naming an extent already listed for the same stream, and $MFT runs
  // over clusters an earlier run already covers: each record is decoded once.
  std::uint32_t RepeatedExtents = 0;
};

// The $MFT's own layout on the opened volume, built by PrepareMft.
struct MftLayout {
  // Run list of $MFT's own $DATA; emptied at the end of every MFT scan.
  RunList MftRunList;
  // Records the $MFT holds; the MFT scan's progress total.
  std::uint32_t MftRecordCount = 0;
  // Of the last MFT scan; PrepareMft starts it over.
  NtfsDamage Damage;
};

}  // namespace velmora
