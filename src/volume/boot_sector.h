// Boot-sector validators for FAT12, FAT16, FAT32 and NTFS, and recognition of the opened volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "volume/volume_context.h"

namespace velmora {

using BootSector = std::span<const std::uint8_t, 512>;

// Field offsets in the boot sector.
inline constexpr std::size_t kOemId = 0x03;              // 8 bytes, "NTFS    " on NTFS
inline constexpr std::size_t kBytesPerSector = 0x0B;     // u16
inline constexpr std::size_t kSectorsPerCluster = 0x0D;  // u8
inline constexpr std::size_t kReservedSectors = 0x0E;    // u16
inline constexpr std::size_t kFatCount = 0x10;           // u8, copies of the FAT
inline constexpr std::size_t kRootEntryCount = 0x11;     // u16, 0 on FAT32
inline constexpr std::size_t kTotalSectors16 = 0x13;     // u16
inline constexpr std::size_t kMediaByte = 0x15;          // u8, 0xF0 or 0xF8 to 0xFF
inline constexpr std::size_t kSectorsPerFat16 = 0x16;    // u16
inline constexpr std::size_t kTotalSectors32 = 0x20;     // u32
inline constexpr std::size_t kFat16Serial = 0x27;        // u32 volume id
inline constexpr std::size_t kSectorsPerFat32 = 0x24;    // u32
inline constexpr std::size_t kFat32Flags = 0x28;         // u16: bit 7 set, only FAT (bits 0-3) kept
inline constexpr std::size_t kFat32RootCluster = 0x2C;   // u32
inline constexpr std::size_t kFat32FsInfo = 0x30;        // u16
inline constexpr std::size_t kFat32Backup = 0x32;        // u16
inline constexpr std::size_t kFat32Serial = 0x43;        // u32 volume id
inline constexpr std::size_t kNtfsZero = 0x20;           // u32, 0 on NTFS
inline constexpr std::size_t kNtfsMarker = 0x24;         // u16, 0x0080 on NTFS
inline constexpr std::size_t kNtfsTotalSectors = 0x28;   // u64, one less than the volume's sectors
inline constexpr std::size_t kNtfsMftCluster = 0x30;     // u64
inline constexpr std::size_t kNtfsMirrorCluster = 0x38;  // u64
inline constexpr std::size_t kNtfsRecordSize = 0x40;     // s8 clusters per record, or -log2(bytes)
inline constexpr std::size_t kNtfsIndexSize = 0x44;      // s8
inline constexpr std::size_t kNtfsSerial = 0x48;         // u64

// The largest MFT record we read, in 512-byte sectors (64 KiB).
inline constexpr std::uint32_t kMaxMftRecordSectors = 128;

// 512-byte units in one sector of the volume (1, 2, 4 or 8; a count of 0 is taken as 512), or 0
// for a sector size no volume we read has. Every count and position of the boot sector is
// multiplied by it, since positions are kept in 512-byte sectors.
std::uint32_t SectorScale(BootSector sector);

// The layout of a FAT volume as its boot sector gives it, in the volume's own sectors, with the
// FAT type decided by the number of clusters, as Windows and the formatters decide it, never by
// the label.
struct FatGeometry {
  std::uint8_t FileSystem = FS_NONE;  // FS_FAT12, FS_FAT16 or FS_FAT32
  std::uint64_t BytesPerSector = 0;
  std::uint64_t SectorsPerCluster = 0;
  std::uint64_t ReservedSectors = 0;
  std::uint64_t FatCount = 0;
  std::uint64_t FatSectors = 0;      // of one copy
  std::uint64_t RootDirSectors = 0;  // the fixed root area of FAT12/16
  std::uint64_t TotalSectors = 0;
  std::uint64_t DataStartSector = 0;  // cluster 2, from the volume's start
  std::uint64_t Clusters = 0;
  std::uint32_t RootCluster = 0;       // FAT32
  std::uint64_t BackupBootSector = 0;  // FAT32, from the volume's start; 0 = none
  std::uint64_t ActiveFat = 0;         // the copy to read when only one is kept current
  bool Mirrored = true;                // every copy is kept current
};

// The geometry of a FAT boot sector when it is consistent (its areas lie inside the volume, its
// FAT holds its clusters, its layout fits its type); otherwise nullopt, and when `reason` is
// given, the text that says why (empty for a sector that is no FAT boot sector at all).
std::optional<FatGeometry> ReadFatGeometry(BootSector sector, TableText* reason = nullptr);

// A FAT boot sector of any type with a consistent geometry.
bool IsFatBootSector(BootSector sector);
bool IsFat12BootSector(BootSector sector);
bool IsFat16BootSector(BootSector sector);
bool IsFat32BootSector(BootSector sector);
bool IsNtfsBootSector(BootSector sector);

// Fills the geometry of `partition` from an accepted boot sector; false when no validator
// accepts it.
bool ApplyBootSector(PartitionRecord& partition, BootSector sector);

// Why a boot sector that no validator accepts is not read, for a FAT volume whose geometry is
// not consistent or an exFAT volume: the text of the string that says so; empty for anything
// else.
TableText UnsupportedVolumeReason(BootSector sector);

// Reads the boot sector at StartSector (falling back to BackupBootSector for a primed FAT32 or
// NTFS volume, for FAT32 to a copy among the first sectors that names its own place, and to the
// backup boot region of an exFAT one) and fills the geometry of `volume`; false when no copy is
// recognised.
bool RecognizeVolume(VolumeState& volume);

}  // namespace velmora
