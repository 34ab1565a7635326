/*
 * Builds the entries for drives a recovery can start from. ListLogicalDrives reads the mount table
 * once, drops devices by their attributes, probes the ones left, and adds mount point and free
 * space where a mount is found. DescribeImageFile needs just one probe of the path it is given.
 * Both fill the shared fields through Describe, so serial, size and the unmounted default read
 * alike for devices and images.
 */
#include "platform/drive_list.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/block_devices.h"
#include "platform/mount_info.h"
#include "platform/source_probe.h"
#include "presentation/size_text.h"
#include "presentation/string_table.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr const char* kNoSerial = " N\\A";
// The free-space text of a volume that is not mounted.
const std::string& NotMounted() { return LoadString(1463); }
// An extended partition's container shows as a 1 KiB partition; no volume fits in it.
constexpr std::uint64_t kExtendedPartitionSize = 1024;

// Device mapper gives dm-crypt volumes a uuid starting with "CRYPT-"; other mappings, such as LVM
// volumes, carry another prefix and stay in the list.
bool IsCryptMapping(const BlockDevice& device) {
  return device.Name.rfind("dm-", 0) == 0 &&
         ReadAttribute(device.Folder + "/dm/uuid").rfind("CRYPT-", 0) == 0;
}

// Equal text settles it without touching the file system. Otherwise equivalent() follows links, so
// a by-uuid link matches its device node; with the error code it returns false for a missing path
// instead of throwing.
bool SamePath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return fs::equivalent(a, b, error);
}

// The first match in table order wins when a device is mounted more than once. The result points
// into `mounts`, which must outlive it.
const MountEntry* FindMount(const std::vector<MountEntry>& mounts, const BlockDevice& device,
                            const std::string& path) {
  for (const MountEntry& mount : mounts) {
    // A FUSE mount (ntfs-3g) has a numbers pair of its own; its source names the device.
    if (mount.Numbers == device.Numbers ||
        (mount.Source.rfind("/", 0) == 0 && SamePath(mount.Source, path))) {
      return &mount;
    }
  }
  return nullptr;
}

DriveInfo Describe(const std::string& letter, const std::string& path, const SourceInfo& volume,
                   std::uint64_t sizeBytes) {
  DriveInfo drive;
  drive.Letter = letter;
  drive.FileSystemText = volume.FileSystemName;
  drive.SerialText = VolumeSerialText(volume.Type, volume.Uuid);
  drive.SizeBytes = sizeBytes;
  drive.SizeText = FormatSize(sizeBytes);
  // Stands until ListLogicalDrives finds a mount and reads its free space.
  drive.FreeSpaceText = NotMounted();
  drive.DevicePath = path;
  return drive;
}

// True for empty text too, so the caller checks the length first.
bool IsHex(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// For example, vfat "1a2b-3c4d" becomes "1A2B3C4D", and ntfs "0123456789abcdef" becomes
// "89ABCDEF".
std::string VolumeSerialText(const std::string& type, const std::string& uuid) {
  std::string digits = uuid;
  if (type == "vfat" || type == "exfat") {
    // libblkid writes the volume id as XXXX-XXXX.
    digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
  } else if (type == "ntfs" && digits.size() == 16) {
    digits = digits.substr(8);  // the low 32 bits of the 64-bit serial
  } else {
    return kNoSerial;
  }
  // Catches an absent or malformed id, which would otherwise be shown as a serial.
  if (digits.size() != 8 || !IsHex(digits)) return kNoSerial;
  return Upper(digits);
}

int MediaTypeTextId(std::uint32_t mediaType) { return mediaType == kFixedMedia ? 1457 : 1458; }

const char* MediaTypeText(std::uint32_t mediaType) {
  return LoadString(MediaTypeTextId(mediaType)).c_str();
}

std::vector<DriveInfo> ListLogicalDrives(const SystemRoots& roots) {
  std::vector<DriveInfo> drives;
  const std::vector<MountEntry> mounts = ReadMountInfo(roots.Proc + "/self/mountinfo");
  for (const BlockDevice& device : ReadBlockDevices(roots, "class/block")) {
    // A partitioned disk is represented by its partitions, which come up as devices of their own.
    if (device.HasPartitions || device.SizeBytes == 0) continue;
    if (device.IsLoop && device.BackingFile.empty()) continue;
    if (device.IsPartition && device.SizeBytes <= kExtendedPartitionSize) continue;
    if (IsCryptMapping(device)) continue;
    const std::string path = roots.Dev + "/" + device.NodeName;
    const auto volume = ProbeBlockDevice(path, device, roots);
    // A device we could not look at is left out rather than offered as an unknown volume.
    if (!volume || !IsReadableType(volume->Type)) continue;
    DriveInfo drive = Describe(device.NodeName, path, *volume, device.SizeBytes);
    drive.MediaType = device.Removable ? kRemovableMedia : kFixedMedia;
    drive.WholeDisk = !device.IsPartition;
    if (const MountEntry* mount = FindMount(mounts, device, path)) {
      drive.MountPoint = mount->MountPoint;
      struct statvfs space {};
      // When this fails the drive keeps its mount point and the unmounted text for free space.
      if (::statvfs(mount->MountPoint.c_str(), &space) == 0) {
        // f_bavail is what unprivileged users may still fill, counted in f_frsize units: 1000
        // blocks of 4096 give 4096000 bytes. Widening first keeps the product in 64 bits.
        drive.FreeSpaceText =
            FormatSize(static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize);
      }
    }
    drives.push_back(std::move(drive));
  }
  return drives;
}

std::optional<DriveInfo> DescribeImageFile(const std::string& path, int& error) {
  const auto info = ProbeSource(path, error);
  if (!info) return std::nullopt;
  // The size comes from the opened source; media type and mount point keep their defaults.
  DriveInfo drive = Describe(fs::path(path).filename().string(), path, *info, info->SizeBytes);
  drive.WholeDisk = true;
  return drive;
}

}  // namespace velmora
