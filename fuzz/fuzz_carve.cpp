// Carving over any bytes: the input is a whole source with no volume, searched sector by sector
// (step 512) for files by their content, and every carved file is read back. The time readers of
// a carved file's bytes (EXIF, ZIP entries) and the JPEG decoder that joins two-part pictures run
// on the input itself too.
#include <vector>

#include "carving/carved_times.h"
#include "carving/jpeg_reach.h"
#include "fuzz_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "worker/worker_page.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  (void)ExifOriginalTime(bytes, false);
  (void)ExifOriginalTime(bytes, true);
  (void)NewestZipEntryTime(bytes);
  (void)LooksLikeEntropyData(bytes);
  const JpegReach reach = DecodeJpegReach(bytes);
  if (reach.StopsAt > size) __builtin_trap();

  // A sector's worth of noise before the input, so a file also starts past the first sector.
  std::vector<std::uint8_t> disk(512, 0xA5);
  disk.insert(disk.end(), data, data + size);
  disk.resize((disk.size() + 511) / 512 * 512, 0);
  Recovery recovery;
  if (!OpenPhysicalDisk(recovery, std::make_unique<MemoryDevice>(std::move(disk)), "fuzz").Ok())
    return 0;
  SilentPage page;
  page.WorkerActive = 1;
  ScanJob(recovery, 1, page, true);
  fuzz::ReadEveryItem(recovery, 1 << 20, 4 << 20);
  page.WorkerActive = 0;
  return 0;
}
