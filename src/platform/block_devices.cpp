/*
 * Lists the block devices sysfs shows and finds out which file system one holds. The listing fills
 * a record per folder entry, drops the kinds that hold no volume before reading their other
 * attributes, and sorts the rest by name. A probe tries the device node first and then falls back
 * on udev's record, which it finds through the device numbers the listing stored.
 */
#include "platform/block_devices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr unsigned kRamDiskMajor = 1;
constexpr unsigned kCdRomMajor = 11;
constexpr const char* kScsiTypeRom = "5";  // device/type of a SCSI optical drive

// Takes the digits before the colon: "8:17" gives 8. An empty text, as a missing attribute leaves,
// gives 0, which is neither of the excluded majors.
unsigned Major(const std::string& numbers) {
  unsigned value = 0;
  for (char c : numbers) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// Searching backwards from position 0 can only match at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Uses only Name, Numbers and Folder, so those must be set before the call. A missing attribute
// reads as empty and excludes nothing.
bool NeverHoldsVolume(const BlockDevice& device) {
  const unsigned major = Major(device.Numbers);
  // mmcblkNbootM: the eMMC's firmware areas, not the card's data.
  const bool emmcBootArea =
      StartsWith(device.Name, "mmcblk") && device.Name.find("boot") != std::string::npos;
  return StartsWith(device.Name, "zram") || major == kRamDiskMajor || major == kCdRomMajor ||
         StartsWith(device.Name, "sr") || emmcBootArea ||
         ReadAttribute(device.Folder + "/device/type") == kScsiTypeRom ||
         ReadAttribute(device.Folder + "/hidden") == "1";
}

// What udev's own probe found (it runs as root), for a device this user may not open; none when
// udev holds no record of it.
std::optional<SourceInfo> UdevProbe(const std::string& udevData, const std::string& numbers) {
  // udev names the record of a block device "b" plus its numbers, such as b8:17.
  std::ifstream in(udevData + "/b" + numbers);
  if (!in) return std::nullopt;
  SourceInfo volume;
  std::string version;
  std::string line;
  while (std::getline(in, line)) {
    // The key is matched together with its "=", so ID_FS_UUID does not pick up a line for
    // ID_FS_UUID_ENC.
    const auto value = [&line](const char* key) -> std::optional<std::string> {
      const std::string prefix = std::string("E:") + key + "=";
      if (line.rfind(prefix, 0) != 0) return std::nullopt;
      return line.substr(prefix.size());
    };
    if (auto v = value("ID_FS_TYPE")) volume.Type = *v;
    if (auto v = value("ID_FS_VERSION")) version = *v;
    if (auto v = value("ID_FS_UUID")) volume.Uuid = *v;
  }
  // Built after the loop, because the type and version lines may come in either order.
  volume.FileSystemName = FileSystemName(volume.Type, version);
  return volume;
}

}  // namespace

std::optional<SourceInfo> ProbeBlockDevice(const std::string& path, const BlockDevice& device,
                                           const SystemRoots& roots) {
  int error = 0;
  // Any failure of the direct probe leads to udev's record; the error code itself is not passed
  // on.
  if (auto info = ProbeSource(path, error)) return info;
  return UdevProbe(roots.UdevData, device.Numbers);
}

bool IsReadableType(const std::string& type) {
  return type.empty() || type == "vfat" || type == "ntfs" || type == "exfat";
}

std::string ReadAttribute(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

bool NameOrderLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    if (digitA && digitB) {
      std::size_t endA = i, endB = j;
      while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
      while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
      // Compare the runs as numbers without converting them: leading zeros off, then length.
      while (i + 1 < endA && a[i] == '0') ++i;
      while (j + 1 < endB && b[j] == '0') ++j;
      // Without leading zeros the longer run is the larger number: "2" is shorter than "10", so
      // sdb2 precedes sdb10. The loops above keep the last digit, so a run of zeros still counts
      // as "0".
      if (endA - i != endB - j) return endA - i < endB - j;
      // Runs of equal length sort the same as text and as numbers, and no run is too long for
      // this.
      const int order = a.compare(i, endA - i, b, j, endB - j);
      if (order != 0) return order < 0;
      i = endA;
      j = endB;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name ran out with no difference found, so the one with less left comes first: sdb before
  // sdb1. Names that differ only in leading zeros rank as equal.
  return a.size() - i < b.size() - j;
}

std::vector<BlockDevice> ReadBlockDevices(const SystemRoots& roots, const std::string& folder) {
  std::vector<BlockDevice> devices;
  // With an error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(roots.Sys + "/" + folder, error)) {
    BlockDevice device;
    device.Name = entry.path().filename().string();
    // The kernel writes "/" in a device's name as "!" in sysfs (cciss!c0d0 is /dev/cciss/c0d0).
    device.NodeName = device.Name;
    std::replace(device.NodeName.begin(), device.NodeName.end(), '!', '/');
    std::error_code resolveError;
    // Entries may be links. The real folder of a partition lies inside its disk's, which is what
    // lets "/.." below reach the disk's attributes.
    const fs::path resolved = fs::canonical(entry.path(), resolveError);
    device.Folder = resolveError ? entry.path().string() : resolved.string();
    device.Numbers = ReadAttribute(device.Folder + "/dev");
    if (NeverHoldsVolume(device)) continue;
    // sysfs counts sizes in 512-byte units whatever the device's sector size.
    try {
      device.SizeBytes = std::stoull(ReadAttribute(device.Folder + "/size")) * 512;
    } catch (const std::exception&) {
      // An empty or non-numeric size makes stoull throw; the device then stays in the list with
      // size 0.
      device.SizeBytes = 0;
    }
    device.IsPartition = fs::exists(device.Folder + "/partition", error);
    const std::string disk = device.IsPartition ? device.Folder + "/.." : device.Folder;
    device.Removable = ReadAttribute(disk + "/removable") == "1";
    if (!device.IsPartition) {
      for (const auto& child : fs::directory_iterator(device.Folder, error)) {
        // A partition's folder carries a "partition" attribute, which tells it from the disk's
        // other subfolders; one is enough.
        if (child.is_directory(error) && fs::exists(child.path() / "partition", error)) {
          device.HasPartitions = true;
          break;
        }
      }
    }
    device.IsLoop = StartsWith(device.Name, "loop");
    // Read through the disk, so a partition of a loop device names the same file as the device
    // itself.
    if (device.IsLoop) device.BackingFile = ReadAttribute(disk + "/loop/backing_file");
    devices.push_back(std::move(device));
  }
  std::sort(devices.begin(), devices.end(), [](const BlockDevice& a, const BlockDevice& b) {
    return NameOrderLess(a.Name, b.Name);
  });
  return devices;
}

}  // namespace velmora
