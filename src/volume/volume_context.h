// The one opened source and the geometry of the volume on it; the raw sector read every reader
// uses.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/device.h"
#include "volume/content_gaps.h"
#include "worker/worker_page.h"

namespace velmora {

inline constexpr std::uint8_t FS_NONE = 0;
inline constexpr std::uint8_t FS_FAT16 = 1;
inline constexpr std::uint8_t FS_FAT12 = 5;  // read by the FAT engine as FAT16 is, 12-bit entries
inline constexpr std::uint8_t FS_FAT32 = 2;
inline constexpr std::uint8_t FS_NTFS = 3;
inline constexpr std::uint8_t FS_EXFAT = 4;

// FAT12, FAT16 and FAT32: the volumes the FAT engine reads.
constexpr bool IsFatFileSystem(std::uint8_t fileSystem) {
  return fileSystem == FS_FAT12 || fileSystem == FS_FAT16 || fileSystem == FS_FAT32;
}

inline constexpr std::uint64_t kSectorSize = 512;  // every disk position is a sector times this

// Geometry of one volume; also a node of the lost-partition list. FAT and NTFS fields that share
// a place on disk-era layouts are kept apart here, and the unused ones stay 0.
struct PartitionRecord {
  std::uint64_t BackupBootSector = 0;  // absolute sector of a boot-sector copy; 0 = none
  std::uint64_t StartSector = 0;       // absolute first sector of the volume
  std::uint64_t TotalSectors = 0;
  std::uint64_t SerialNumber = 0;
  std::uint64_t FatStartSector = 0;    // FAT: absolute sector of the first FAT (the one kept)
  std::uint64_t MftCluster = 0;        // NTFS: cluster of $MFT
  std::uint64_t Fat2StartSector = 0;   // FAT: absolute sector of the second FAT; 0 = none
  std::uint64_t MftMirrorCluster = 0;  // NTFS: cluster of $MFTMirr
  std::uint64_t RootDirSector = 0;     // FAT: first sector of the root directory; exFAT: of the
                                       // cluster heap (cluster 2)
  std::uint64_t RootDirSectors = 0;    // FAT12/16: sectors of the fixed root area; FAT32: 0
  std::uint64_t FatSectors = 0;        // FAT: sectors of one copy of the FAT
  std::uint32_t MftRecordSectors = 0;  // NTFS: sectors per MFT record
  std::uint32_t FatEntryCount = 0;     // FAT: entries the FAT holds; higher clusters are invalid
                                       // (exFAT: the cluster count + 2)
  std::uint32_t RootCluster = 0;       // exFAT, FAT32: first cluster of the root directory
  std::uint8_t FatKind = 0;            // FAT: 1 FAT12/FAT16, 2 FAT32
  // In 512-byte sectors, whatever the volume's own sector size: up to 128 sectors of 4096 bytes.
  std::uint32_t SectorsPerCluster = 0;
  std::uint8_t FileSystem = FS_NONE;
  std::uint8_t ActiveFat = 0;  // exFAT: 1 when the second FAT and allocation bitmap are in use

  bool operator==(const PartitionRecord&) const = default;
};

// The key of a FAT volume's root folder: 1 for the fixed root area of FAT12 and FAT16, the
// root folder's first cluster on FAT32. No entry names it as its own cluster.
constexpr std::uint32_t FatRootKey(const PartitionRecord& p) {
  if (p.FileSystem != FS_FAT32 && p.FatKind != 2) return 1;
  return p.RootCluster >= 2 ? p.RootCluster : 2;
}

// The opened source and the volume on it, owned by the recovery that opened it. While a worker
// runs (from its start to WM_WORKER_DONE) the worker owns it: nothing else opens, closes or
// re-primes it, and no view reads from it. Reads keep no position of their own, so the device
// itself may be read from any thread.
struct VolumeState {
  std::string DevicePath;  // what to open; after recognition, what to show
  std::string SourcePath;  // the file or device opened, as it was given
  std::string MapPath;     // the GNU ddrescue map the source is read through; empty for none
  std::unique_ptr<Device> DeviceHandle;  // null when closed
  PartitionRecord Partition;

  // Installs an already opened device (a memory device in tests and fuzzing).
  void OpenVolumeOn(std::unique_ptr<Device> device, std::string displayPath = {});

  // Reads buffer.size() bytes at `sector`. A read that comes up short at the end of the source
  // zeroes the rest; a failed read leaves the buffer as it was.
  bool ReadSectors(std::span<std::uint8_t> buffer, std::uint64_t sector) const {
    return DeviceHandle && DeviceHandle->ReadAt(sector * kSectorSize, buffer);
  }

  // Reads `buffer` at `sector` in one request and, when that fails, again in units of
  // `unitSectors` (a cluster, an MFT record), so that one bad sector costs only its unit. Units
  // that cannot be read are zero. True when every unit was read.
  bool ReadSectorsByUnit(std::span<std::uint8_t> buffer, std::uint64_t sector,
                         std::uint64_t unitSectors) const;

  // Reads content for a copy: as ReadSectorsByUnit, and every part of `buffer` that comes out as
  // zeros because it could not be read or lies past the end of the source is noted in `gaps`
  // (when given) at `offset` + its place in the buffer. True when all of it was read.
  bool ReadContentSectors(std::span<std::uint8_t> buffer, std::uint64_t sector,
                          std::uint64_t unitSectors, ContentGaps* gaps, std::uint64_t offset) const;

  // Closes the device and zeroes the partition record; CloseVolume (scan/source_session.h) also
  // frees everything read from the volume.
  void CloseDevice();

  // Primes the partition record as for a logical drive, from the file-system name the system
  // reports ("NTFS", "FAT32", "exFAT", anything else) and the source's size in bytes.
  void PrimeLogicalDrive(const std::string& fileSystemName, std::uint64_t sizeBytes);
};

// "Failed to open drive." and the system's reason for `error` on a line of its own: a source
// that cannot be opened is no case for the lost-partition search.
TableText OpenFailureText(int error);
// Shows OpenFailureText on `window` (the caller's main window), when there is one.
void TellOpenFailure(WorkerPage* window, int error);
// Shows `text`, a failure to open already put in words, the same way.
void TellOpenFailureText(WorkerPage* window, const TableText& text);

// The same as VolumeState::ReadSectorsByUnit on `device` itself: safe on a thread of its own.
bool ReadSectorsByUnit(Device& device, std::span<std::uint8_t> buffer, std::uint64_t sector,
                       std::uint64_t unitSectors);

}  // namespace velmora
