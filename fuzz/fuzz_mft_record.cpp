// One MFT record of 1024 bytes (4096 when the input is longer): fix-ups, the attribute walk and
// the run list of every non-resident attribute.
#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "ntfs/data_runs.h"
#include "ntfs/mft_record.h"
#include "volume/volume_context.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> record(size > 1024 ? 4096 : 1024, 0);
  std::copy(data, data + std::min(size, record.size()), record.begin());

  fuzz::ResetEngine();
  PartitionRecord& p = VolumeContext.Partition;
  p.FileSystem = FS_NTFS;
  p.SectorsPerCluster = 8;
  p.MftRecordSectors = static_cast<std::uint8_t>(record.size() / 512);

  if (!ApplyFixups(record)) return 0;
  const std::size_t end = RecordBytesInUse(record);
  ForEachAttribute(record, [&](std::size_t at, std::span<const std::uint8_t> attribute) {
    if (at + attribute.size() > end) __builtin_trap();  // the walk stays inside the bytes in use
    if (le8(attribute, kAttrNonResident) == 1) {
      RunList runs = DecodeDataRuns(attribute, le16(attribute, kAttrRunListOffset));
      FreeDataRuns(runs);
    }
    return true;
  });
  fuzz::ResetEngine();
  return 0;
}
