/*
 * Finds the block device under a folder, follows its sysfs link to the device's directory and
 * reads the removable flag there or on the parent disk. Each lookup that fails answers false.
 */
#include "platform/removable_device.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "platform/same_device.h"

namespace velmora {

namespace {

// A missing file or one without a number counts as not removable.
bool RemovableFlag(const std::filesystem::path& blockDir) {
  std::ifstream in(blockDir / "removable");
  int flag = 0;
  return in >> flag && flag != 0;
}

}  // namespace

bool FolderOnRemovableDevice(const std::string& folder, const std::string& sysRoot,
                             const std::string& mountInfo) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return false;
  const dev_t device = MountedBlockDevice(st.st_dev, mountInfo);
  // Still no block device behind the mount, as with tmpfs.
  if (major(device) == 0) return false;
  std::error_code error;
  const std::filesystem::path link =
      std::filesystem::path(sysRoot) / "dev" / "block" /
      (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
  // Resolving the link matters: "8:17" becomes a path ending in sdb/sdb1, which gives the name and
  // the parent disk.
  const std::filesystem::path blockDir = std::filesystem::canonical(link, error);
  if (error) return false;
  const std::string name = blockDir.filename().string();
  if (name.starts_with("sr")) return true;
  // A partition has its disk as the parent folder and no flag of its own.
  return RemovableFlag(blockDir) || (std::filesystem::exists(blockDir / "partition", error) &&
                                     RemovableFlag(blockDir.parent_path()));
}

}  // namespace velmora
