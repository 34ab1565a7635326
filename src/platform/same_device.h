// Whether a destination folder lies on the device a recovery reads from.
#pragma once

#include <sys/types.h>

#include <string>

namespace velmora {

// True when `fileSystemDevice` (a file system's st_dev) is `sourceDevice` (a block device's
// st_rdev), lies on a partition of it, or is built on it (device mapper, RAID: the slaves in
// sysfs, followed all the way down). `sysRoot` is where sysfs is mounted.
bool DeviceRestsOn(dev_t fileSystemDevice, dev_t sourceDevice, const std::string& sysRoot = "/sys");

// For a file system whose st_dev names no block device (btrfs, plain FUSE: major 0), the block
// device its mount names as source in `mountInfo` (/proc/self/mountinfo); `device` otherwise,
// or when the source is no block device.
dev_t MountedBlockDevice(dev_t device, const std::string& mountInfo = "/proc/self/mountinfo");

// True when writing into `folder` could change what is on the source at `sourcePath`. A source
// that is an image file never counts: writing beside it cannot touch what is inside it.
bool DestinationOnSource(const std::string& folder, const std::string& sourcePath,
                         const std::string& sysRoot = "/sys",
                         const std::string& mountInfo = "/proc/self/mountinfo");

// True when writing into `folder` could change what is on the block device `sourceDevice`
// (st_rdev; 0, as for an image file, never counts).
bool FolderOnDevice(const std::string& folder, dev_t sourceDevice,
                    const std::string& sysRoot = "/sys",
                    const std::string& mountInfo = "/proc/self/mountinfo");

}  // namespace velmora
