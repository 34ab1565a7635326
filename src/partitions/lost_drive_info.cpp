/*
 * Turns one found volume into the texts the drive list shows. The file system decides both its
 * name and how the serial number is printed, and the sector count gives the size.
 */
#include "partitions/lost_drive_info.h"

#include <cinttypes>
#include <cstdio>

#include "presentation/size_text.h"

namespace velmora {

LostDriveInfo DescribeLostPartition(std::size_t index, const PartitionRecord& partition) {
  LostDriveInfo info;
  info.Letter = "Lost logical drive " + std::to_string(index);
  char serial[32];
  if (partition.FileSystem == FS_NTFS) {
    // Prints all 64 bits in lowercase without leading zeros: 0x0A1B becomes "a1b".
    std::snprintf(serial, sizeof serial, "%-" PRIx64, partition.SerialNumber);
    info.FileSystemText = "NTFS";
  } else if (partition.FileSystem == FS_EXFAT) {
    // Always at least eight digits, zeros included: 0x1A2B becomes "00001A2B".
    std::snprintf(serial, sizeof serial, "%08X",
                  static_cast<unsigned>(partition.SerialNumber & 0xFFFFFFFFu));
    info.FileSystemText = "exFAT";
  } else {
    std::snprintf(serial, sizeof serial, "%-u",
                  static_cast<unsigned>(partition.SerialNumber & 0xFFFFFFFFu));
    info.FileSystemText = partition.FileSystem == FS_FAT32   ? "FAT32"
                          : partition.FileSystem == FS_FAT12 ? "FAT12"
                                                             : "FAT16";
  }
  info.SerialText = serial;
  info.SizeText = FormatSize(partition.TotalSectors * kSectorSize);
  return info;
}

}  // namespace velmora
