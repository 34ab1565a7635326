// What the system says about a source before we read it ourselves: its file-system name as the
// drive list shows it (libblkid) and its size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/device.h"

namespace velmora {

struct SourceInfo {
  std::string FileSystemName;  // "NTFS", "FAT32", "FAT16", "FAT" (FAT12), or empty when unknown
  std::string Type;            // libblkid's TYPE as it says it ("vfat", "ext4", "swap"), or empty
  std::string Uuid;
  std::uint64_t SizeBytes = 0;
};

// Probes `path` read-only; none when it cannot be opened (errno in `error`).
std::optional<SourceInfo> ProbeSource(const std::string& path, int& error);

// The drive list's name for libblkid's TYPE and VERSION: empty for anything but NTFS and FAT.
std::string FileSystemName(const std::string& type, const std::string& version);

// Probes an opened source through its descriptor; an unknown type leaves FileSystemName empty.
SourceInfo ProbeDevice(const FileDevice& device);

// True for a block device that is a partition of a disk (sysfs has its "partition" attribute);
// false for a whole disk and for an image file.
bool IsPartitionDevice(const FileDevice& device);

}  // namespace velmora
