// The logical drives a recovery can start from: FAT and NTFS volumes (and unrecognised ones, which
// may be damaged) on the block devices of this machine, and disk image files the user opens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_roots.h"

namespace velmora {

inline constexpr std::uint32_t kFixedMedia = 12;     // "Fixed hard disk media"
inline constexpr std::uint32_t kRemovableMedia = 0;  // "Removable media"

struct DriveInfo {
  std::string Letter;          // the device name (sdb1, nvme0n1p2, loop3) or the image's file name
  std::string FileSystemText;  // "NTFS", "FAT32", "FAT16", "FAT" (FAT12), empty when unrecognised
  std::string SerialText;      // volume serial as Windows shows it (8 upper-case hex), or " N\A"
  std::string SizeText;        // the size by the size rule
  std::string FreeSpaceText;   // free space by the size rule when mounted, else "N/A"
  std::uint32_t MediaType = kFixedMedia;  // kFixedMedia or kRemovableMedia
  std::string DevicePath;                 // what to open: /dev/sdb1 or the image's path
  std::string MountPoint;                 // where it is mounted, empty when it is not
  std::uint64_t SizeBytes = 0;
  bool WholeDisk = false;  // a disk the system lists no partitions for, or an image file
  // A partition of the whole-disk source at DevicePath, by its table number; 0: the source itself.
  std::uint32_t VolumeNumber = 0;
  // An image file's container ("E01", "VMDK"...; "raw"), empty for a device; an E01's stored
  // hashes in lower-case hex, empty when it has none.
  std::string ImageFormat;
  std::string StoredMd5;
  std::string StoredSha1;
  // An image file's GNU ddrescue map, which it is read through; empty for none.
  std::string RescueMap;
};

// Every partition, and every whole disk without partitions, whose file system is FAT or NTFS or
// not recognised at all; in name order. Other file systems, swap, LVM/RAID members, dm-crypt,
// zram, ram disks, optical drives, empty media and loop devices without a backing file are left
// out.
std::vector<DriveInfo> ListLogicalDrives(const SystemRoots& roots = {});

// A disk image file (or any device path) the user chose, with the same fields; none when it
// cannot be opened (errno in `error`).
std::optional<DriveInfo> DescribeImageFile(const std::string& path, int& error);

// The serial text for a libblkid TYPE and UUID: the FAT volume id or the low 32 bits of the
// NTFS serial as 8 upper-case hex digits, " N\A" when there is none.
std::string VolumeSerialText(const std::string& type, const std::string& uuid);

// "Fixed hard disk media" for kFixedMedia, "Removable media" otherwise.
const char* MediaTypeText(std::uint32_t mediaType);
// Its string-table id.
int MediaTypeTextId(std::uint32_t mediaType);

}  // namespace velmora
