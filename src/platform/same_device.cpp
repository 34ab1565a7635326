/*
 * Decides whether a folder's file system ends up on a given block device. The folder's st_dev is
 * first turned into a block device through the mount table where needed, then sysfs is walked from
 * that device down to what it rests on, looking for the source. Devices are compared as
 * "major:minor" text, the form sysfs and mountinfo both use.
 */
#include "platform/same_device.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "platform/mount_info.h"

namespace velmora {

namespace {

std::string DeviceName(dev_t device) {
  return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// The "dev" file of a sysfs block device folder ("8:17"), empty when there is none.
std::string ReadDevFile(const std::string& folder) {
  std::ifstream in(folder + "/dev");
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

// Walks from the file system's device towards the disks, with a list of devices still to visit.
// With source 8:16 and a file system on partition 8:17, the first pass queues the disk's 8:16 and
// the second matches. The walk never goes from a disk to its partitions, so a sibling partition
// 8:18 does not rest on 8:17.
bool DeviceRestsOn(dev_t fileSystemDevice, dev_t sourceDevice, const std::string& sysRoot) {
  const std::string source = DeviceName(sourceDevice);
  std::set<std::string> seen;
  std::vector<std::string> pending = {DeviceName(fileSystemDevice)};
  while (!pending.empty()) {
    const std::string device = pending.back();
    pending.pop_back();
    // Several paths can lead to the same disk, so each device is expanded once; an empty name
    // comes from a dev file that could not be read.
    if (device.empty() || !seen.insert(device).second) continue;
    if (device == source) return true;
    const std::string folder = sysRoot + "/dev/block/" + device;
    // A partition's folder sits inside its disk's folder.
    std::error_code error;
    if (std::filesystem::exists(folder + "/partition", error)) {
      pending.push_back(ReadDevFile(folder + "/.."));
    }
    // What a device-mapper or md device is built on.
    for (const auto& slave : std::filesystem::directory_iterator(folder + "/slaves", error)) {
      pending.push_back(ReadDevFile(slave.path().string()));
    }
  }
  return false;
}

dev_t MountedBlockDevice(dev_t device, const std::string& mountInfo) {
  if (major(device) != 0) return device;
  const std::string wanted = DeviceName(device);
  for (const MountEntry& entry : ReadMountInfo(mountInfo)) {
    if (entry.Numbers != wanted) continue;
    struct stat st {};
    // st_rdev is the device the node stands for; st_dev would be the file system holding the node.
    // An entry whose source is no block device is passed over, as a later one with the same
    // numbers may name one.
    if (::stat(entry.Source.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) return st.st_rdev;
  }
  return device;
}

bool DestinationOnSource(const std::string& folder, const std::string& sourcePath,
                         const std::string& sysRoot, const std::string& mountInfo) {
  struct stat sourceStat {};
  if (::stat(sourcePath.c_str(), &sourceStat) != 0 || !S_ISBLK(sourceStat.st_mode)) return false;
  return FolderOnDevice(folder, sourceStat.st_rdev, sysRoot, mountInfo);
}

bool FolderOnDevice(const std::string& folder, dev_t sourceDevice, const std::string& sysRoot,
                    const std::string& mountInfo) {
  struct stat folderStat {};
  if (sourceDevice == 0 || ::stat(folder.c_str(), &folderStat) != 0) return false;
  return DeviceRestsOn(MountedBlockDevice(folderStat.st_dev, mountInfo), sourceDevice, sysRoot);
}

}  // namespace velmora
