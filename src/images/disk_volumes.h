// The volumes in the partitions of a whole-disk source, as the drive page and the command line
// list them: one per table entry, named by its file system or, for one we do not know, its type.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "images/partition_table.h"
#include "platform/drive_list.h"
#include "volume/volume_context.h"

namespace velmora {

struct DiskVolume {
  TableEntry Entry;
  std::uint8_t FileSystem = FS_NONE;  // FS_FAT12, FS_FAT16, FS_FAT32, FS_NTFS, FS_EXFAT when read
  std::string FileSystemText;  // "FAT16", "FAT32", "NTFS", "FAT" (FAT12), "exFAT" or the type name
  std::string SerialText;      // 8 upper-case hex digits, or " N\A"
};

// What the boot sector at the start of `entry` says.
DiskVolume DescribeDiskVolume(const TableEntry& entry, std::span<const std::uint8_t> bootSector);

// Every entry of the table on `device`, in table order; empty when it has no table.
std::vector<DiskVolume> ListDiskVolumes(Device& device, PartitionTable* table = nullptr);

// Primes `partition` for the volume so that RecognizeVolume reads it.
void PrimeDiskVolume(PartitionRecord& partition, const DiskVolume& volume);

// The drive-list entries of a whole-disk source: one per volume ("stick.img 1"), or `whole`
// itself when it cannot be opened or holds no table. With a rescue map the table and boot
// sectors are read through it, so that areas not rescued hold nothing.
std::vector<DriveInfo> ExpandWholeDisk(const DriveInfo& whole);

}  // namespace velmora
