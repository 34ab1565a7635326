// What the sweep records for an accepted boot sector, and when two records are the same volume.
#pragma once

#include <optional>

#include "partitions/probe_plan.h"
#include "volume/boot_sector.h"
#include "volume/volume_context.h"

namespace velmora {

// The volume `sector`, read at `probe`, reveals: the first boot-sector test the probe's role
// allows that accepts it decides (FAT12 or FAT16, then FAT32, then NTFS). Only FileSystem,
// StartSector, BackupBootSector, TotalSectors and SerialNumber are filled. None when no test
// accepts it.
std::optional<PartitionRecord> FoundVolume(BootSector sector, const Probe& probe);

// FAT32 and NTFS copies of one volume share their serial and size and overlap on the disk;
// FAT12 and FAT16 volumes are only merged when the very same boot sector was read twice (the same
// start and every field).
bool IsDuplicateVolume(const PartitionRecord& found, const PartitionRecord& known);

}  // namespace velmora
