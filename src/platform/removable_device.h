// Whether a folder lies on a removable or optical disk (the found-data page previews only from a
// program kept on a fixed disk).
#pragma once

#include <string>

namespace velmora {

// True when the block device under `folder` (its partition's disk included) is marked
// removable in sysfs or is an optical drive. A folder whose device cannot be told is taken as
// fixed. `sysRoot` is where sysfs is mounted.
bool FolderOnRemovableDevice(const std::string& folder, const std::string& sysRoot = "/sys",
                             const std::string& mountInfo = "/proc/self/mountinfo");

}  // namespace velmora
