#include "ntfs/data_runs.h"

#include "volume/little_endian.h"

namespace velmora {

RunList MftRunList;
std::uint32_t MftRecordCount = 0;

RunList DecodeDataRuns(std::span<const std::uint8_t> buffer, std::size_t offset) {
  RunList runs;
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
    runs.push_back(run);
    p += 1 + lengthSize + offsetSize;
  }
  return runs;
}

void FreeDataRuns(RunList& list) {
  list.clear();
  list.shrink_to_fit();
}

}  // namespace velmora
