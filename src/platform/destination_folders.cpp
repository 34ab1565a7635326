/*
 * Picks the mounted folders a save can go to. WritableMountPoints keeps one entry per mount point,
 * then tests its file system type, the user's write access and whether it lies on the source
 * device. The map is keyed by mount point, which gives the result its order by path.
 */
#include "platform/destination_folders.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "platform/mount_info.h"
#include "platform/same_device.h"

namespace velmora {

namespace {

// File systems that hold no user data, or lose it at the next start.
constexpr std::array<std::string_view, 30> kNotDestinations = {
    "proc",       "sysfs",   "devtmpfs",   "devpts",  "cgroup",      "cgroup2",
    "securityfs", "pstore",  "bpf",        "debugfs", "tracefs",     "configfs",
    "fusectl",    "mqueue",  "hugetlbfs",  "autofs",  "binfmt_misc", "efivarfs",
    "selinuxfs",  "nsfs",    "rpc_pipefs", "tmpfs",   "ramfs",       "overlay",
    "squashfs",   "iso9660", "udf",        "nfsd",    "fuse.portal", "fuse.gvfsd-fuse"};

bool IsDestinationType(const std::string& type) {
  return std::find(kNotDestinations.begin(), kNotDestinations.end(), type) ==
         kNotDestinations.end();
}

bool WritableFolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0 || (fs.f_flag & ST_RDONLY) != 0) return false;
  // Creating a file in a folder takes both write and search permission on it.
  return ::access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::vector<DestinationFolder> WritableMountPoints(dev_t sourceDevice, const std::string& mountInfo,
                                                   const std::string& sysRoot) {
  // A mount over another at the same point hides it: the later entry is what a path reaches.
  std::map<std::string, MountEntry> visible;
  // std::move is just a cast here: MountPoint is still intact when it is read as the key, and the
  // entry moves on assignment.
  for (MountEntry& entry : ReadMountInfo(mountInfo)) visible[entry.MountPoint] = std::move(entry);
  std::vector<DestinationFolder> folders;
  for (const auto& [point, entry] : visible) {
    if (!IsDestinationType(entry.Type)) continue;
    if (!WritableFolder(entry.MountPoint)) continue;
    // Saving onto the volume being recovered from could overwrite the very data that is wanted.
    if (FolderOnDevice(point, sourceDevice, sysRoot, mountInfo)) continue;
    folders.push_back({entry.MountPoint, entry.Source, entry.Type});
  }
  return folders;
}

}  // namespace velmora
