// The folders a save may go to without the user looking for one: the mounted file systems the
// user can write to.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velmora {

struct DestinationFolder {
  std::string Path;    // the mount point
  std::string Source;  // "/dev/sdb1", as the mount names it
  std::string Type;    // "vfat", "ext4", ...
};

// Every mounted, writable file system of `mountInfo` whose mount point is a folder the user can
// write into, sorted by path; no kernel or memory file systems, no overlay, nothing read-only,
// and nothing on the block device `sourceDevice` (the one being recovered from; 0 for none).
std::vector<DestinationFolder> WritableMountPoints(
    dev_t sourceDevice, const std::string& mountInfo = "/proc/self/mountinfo",
    const std::string& sysRoot = "/sys");

}  // namespace velmora
