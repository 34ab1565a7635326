// The boot-sector rules on the first sector (and the reason a FAT geometry is refused), then
// recognition and preparation of the input as a whole volume, primed as each kind of logical
// drive in turn (so the backup copies at sector 6, elsewhere in a FAT32's first sectors and at
// the last sector are tried as well); then the lost-partition sweep over the
// input as a disk of one head, and preparation of every volume it found, as picking it would.
#include <array>
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "ntfs/mft_record.h"
#include "partitions/lost_partition_list.h"
#include "partitions/lost_partition_search.h"
#include "scan/source_session.h"
#include "volume/boot_sector.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 512> first{};
  std::memcpy(first.data(), data, size < first.size() ? size : first.size());
  IsFat12BootSector(first);
  IsFat16BootSector(first);
  IsFat32BootSector(first);
  IsNtfsBootSector(first);
  UnsupportedVolumeReason(first);

  MemoryDevice device(std::vector<std::uint8_t>(data, data + size));
  for (const char* kind : {"FAT", "FAT32", "NTFS"}) {
    Recovery recovery;
    if (OpenLogicalDriveAs(recovery, std::make_unique<fuzz::BorrowedDevice>(device), "fuzz", kind)
            .Ok() &&
        recovery.VolumeContext.Partition.FileSystem == FS_NTFS) {
      for (std::uint32_t record : {0u, 5u, 64u, 0xFFFFFFFFu}) {
        LocateMftRecord(recovery.VolumeContext, recovery.Mft, record);
      }
    }
  }

  Recovery recovery;
  OpenPhysicalDisk(recovery, std::make_unique<fuzz::BorrowedDevice>(device), "fuzz");
  // The disk claims a cylinder more than the input holds: the probes there cannot be read.
  recovery.VolumeContext.Partition.TotalSectors = size / 512 + 63;
  SilentPage page;
  page.WorkerActive = 1;
  SearchLostPartitions(recovery.VolumeContext, recovery.LostPartitionList, page, 1);
  page.WorkerActive = 0;
  for (std::size_t i = 0; i < recovery.LostPartitionList.size(); ++i) {
    PrepareLostPartition(recovery, i);
  }
  return 0;
}
