// The mount table of /proc/self/mountinfo, one entry per mounted file system.
#pragma once

#include <string>
#include <vector>

namespace velmora {

struct MountEntry {
  std::string Numbers;     // "major:minor" of the mounted file system (st_dev)
  std::string MountPoint;  // with the table's octal escapes (\040 for a space) undone
  std::string Type;        // "vfat", "fuseblk", ...
  std::string Source;      // "/dev/sdb1", or whatever the mount names
};

// The entries of `mountInfo`, in table order; empty when it cannot be read.
std::vector<MountEntry> ReadMountInfo(const std::string& mountInfo = "/proc/self/mountinfo");

}  // namespace velmora
