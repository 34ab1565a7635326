// The exFAT boot region: the main one in the volume's first 12 sectors, its backup in the next
// 12, each a boot sector, eight extended boot sectors, parameters and a checksum sector.
#pragma once

#include <cstdint>
#include <span>

#include "volume/volume_context.h"

namespace velmora {

// Field offsets in the exFAT boot sector.
inline constexpr std::size_t kExfatVolumeLength = 0x48;         // u64, in the volume's sectors
inline constexpr std::size_t kExfatFatOffset = 0x50;            // u32
inline constexpr std::size_t kExfatFatLength = 0x54;            // u32
inline constexpr std::size_t kExfatClusterHeapOffset = 0x58;    // u32
inline constexpr std::size_t kExfatClusterCount = 0x5C;         // u32
inline constexpr std::size_t kExfatRootCluster = 0x60;          // u32
inline constexpr std::size_t kExfatSerial = 0x64;               // u32
inline constexpr std::size_t kExfatVolumeFlags = 0x6A;          // u16, bit 0: the active FAT
inline constexpr std::size_t kExfatBytesPerSectorShift = 0x6C;  // u8, 9 to 12
inline constexpr std::size_t kExfatSectorsPerClusterShift = 0x6D;
inline constexpr std::size_t kExfatFatCount = 0x6E;       // u8, 1 or 2
inline constexpr std::uint32_t kExfatRegionSectors = 12;  // sectors in one boot region

// True when the first 512 bytes of a sector are an exFAT boot sector whose fields are
// consistent: the name, the must-be-zero range, the shifts, the areas in order inside the
// volume and the root cluster in the heap. The checksum is not looked at.
bool IsExfatBootSector(std::span<const std::uint8_t> sector);

// 512-byte units in one sector of an accepted exFAT boot sector (1 to 8).
std::uint32_t ExfatSectorScale(std::span<const std::uint8_t> sector);

// The checksum of a boot region (its first 11 sectors, each `sectorBytes` long; the volume
// flags and the percent-in-use byte left out, as they change without a new checksum).
std::uint32_t ExfatBootChecksum(std::span<const std::uint8_t> region, std::size_t sectorBytes);
// True when `region` (12 sectors) holds a consistent boot sector and a checksum sector that
// repeats the checksum of the 11 before it.
bool IsExfatBootRegion(std::span<const std::uint8_t> region);

// Fills the geometry of `partition` (its StartSector set) from an accepted exFAT boot sector.
void ApplyExfatBootSector(PartitionRecord& partition, std::span<const std::uint8_t> sector);

// The exFAT volume at the partition's StartSector: the main boot region when it and its
// checksum are sound, else the backup region at sector 12 (of every sector size), else a main
// or backup boot sector whose fields alone are sound. False when there is none.
bool RecognizeExfatVolume(VolumeState& volume);

}  // namespace velmora
