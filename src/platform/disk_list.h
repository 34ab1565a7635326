// The physical disks a lost-partition search can sweep, and disk image files the user opens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk_geometry.h"
#include "platform/system_roots.h"

namespace velmora {

struct PhysicalDiskInfo {
  std::string DisplayName;  // "Disk # n", n its place in name order; an image: its path
  std::string Label;        // "MODEL (465.76 GB)", "MODEL (512.00 MB)" under 1 GB
  std::string Model;        // device/model, else the device (or file) name
  std::string DevicePath;   // what to open: /dev/sdb or the image's path
  std::uint64_t SizeBytes = 0;
  std::uint64_t TotalSectors = 0;       // of 512 bytes
  std::uint32_t Heads = kDefaultHeads;  // HDIO_GETGEO, kDefaultHeads when it reports none or 0
  bool Removable = false;
  std::string RescueMap;  // an image's GNU ddrescue map chosen for it; empty when none
};

// The whole disks, in name order and numbered so; empty media (a card reader without a card),
// loop devices without a backing file or holding a file system we do not read (a snap's
// squashfs), zram, ram disks, optical drives and device-mapper
// volumes are left out.
std::vector<PhysicalDiskInfo> ListPhysicalDisks(const SystemRoots& roots = {});

// A disk image file (or any device path) the user chose; none when it cannot be opened (errno in
// `error`).
std::optional<PhysicalDiskInfo> DescribeDiskImage(const std::string& path, int& error);

// "MODEL (%.2f GB)", or "MODEL (%.2f MB)" below 1 GB.
std::string DiskLabel(const std::string& model, std::uint64_t sizeBytes);

}  // namespace velmora
