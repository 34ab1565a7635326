// Data-run lists: the first byte chooses where in the buffer the list starts.
#include "ntfs/data_runs.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> buffer(data, size);
  RunList runs = DecodeDataRuns(buffer, data[0] % size);
  // Every node costs at least two bytes of input: the list cannot outgrow its buffer.
  if (runs.size() > size / 2) __builtin_trap();
  FreeDataRuns(runs);
  return 0;
}
