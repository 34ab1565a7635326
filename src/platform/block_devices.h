// What sysfs says about the block devices of this machine, for the drive and disk lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/source_probe.h"
#include "platform/system_roots.h"

namespace velmora {

struct BlockDevice {
  std::string Name;      // sdb1
  std::string NodeName;  // its node under /dev: the name, or cciss/c0d0 for cciss!c0d0
  std::string Folder;    // its sysfs folder, links followed
  std::string Numbers;   // "8:17"
  std::uint64_t SizeBytes = 0;
  bool IsPartition = false;
  bool HasPartitions = false;  // a whole disk with partition folders below it
  bool Removable = false;      // the disk's flag; a partition takes its disk's
  bool IsLoop = false;
  std::string BackingFile;  // a loop device's (or its disk's), empty when it has none
};

// The devices of `folder` ("class/block" or "block" under the sysfs root), in name order, without
// those that can never hold a volume we read: zram, ram disks, optical drives, hidden devices.
std::vector<BlockDevice> ReadBlockDevices(const SystemRoots& roots, const std::string& folder);

// Natural name order: digit runs compare by value (sdb2 before sdb10, nvme2n1 before nvme10n1).
bool NameOrderLess(const std::string& a, const std::string& b);

// What libblkid finds on the device node `path`, or for a device this user may not open what
// udev's own probe found (it runs as root); none when neither can tell.
std::optional<SourceInfo> ProbeBlockDevice(const std::string& path, const BlockDevice& device,
                                           const SystemRoots& roots);

// True for libblkid's TYPE of a volume we read (vfat, ntfs) and for none (a blank volume, a
// disk with a partition table).
bool IsReadableType(const std::string& type);

// First line of a sysfs attribute, trailing blanks cut; empty when there is none.
std::string ReadAttribute(const std::string& path);

}  // namespace velmora
