// Boot-sector validators for FAT16, FAT32 and NTFS, and recognition of the opened volume.
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

using BootSector = std::span<const std::uint8_t, 512>;

bool IsFat16BootSector(BootSector sector);
bool IsFat32BootSector(BootSector sector);
bool IsNtfsBootSector(BootSector sector);

// Fills the partition record's geometry from an accepted boot sector; false when no validator
// accepts it (FAT16 is tried first, then FAT32, then NTFS).
bool ApplyBootSector(BootSector sector);

// Reads the boot sector at StartSector (falling back to BackupBootSector for a primed FAT32 or
// NTFS volume) and fills the geometry; false when neither copy is recognised.
bool RecognizeVolume();

}  // namespace velmora
