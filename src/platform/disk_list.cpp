#include "platform/disk_list.h"

#include <cstdio>
#include <filesystem>

#include "platform/block_devices.h"
#include "platform/device.h"

namespace velmora {

namespace {

std::uint32_t HeadsOf(const std::string& path) {
  int error = 0;
  const auto device = FileDevice::Open(path, error);
  return device ? DiskHeads(*device) : kDefaultHeads;
}

// The model a disk reports: device/model (SCSI, ATA, NVMe), device/name (MMC and SD cards); for
// a loop device the file it shows.
std::string ModelOf(const BlockDevice& device) {
  if (device.IsLoop) return std::filesystem::path(device.BackingFile).filename().string();
  for (const char* attribute : {"/device/model", "/device/name"}) {
    std::string model = ReadAttribute(device.Folder + attribute);
    if (!model.empty()) return model;
  }
  return device.Name;
}

PhysicalDiskInfo Describe(const std::string& displayName, const std::string& model,
                          const std::string& path, std::uint64_t sizeBytes) {
  PhysicalDiskInfo disk;
  disk.DisplayName = displayName;
  disk.Model = model;
  disk.Label = DiskLabel(model, sizeBytes);
  disk.DevicePath = path;
  disk.SizeBytes = sizeBytes;
  disk.TotalSectors = sizeBytes / 512;
  return disk;
}

}  // namespace

std::string DiskLabel(const std::string& model, std::uint64_t sizeBytes) {
  // Single precision, as the disk dialog has always worked it out.
  const float gigabytes = static_cast<float>(sizeBytes) * (1.0f / 1073741824.0f);
  char size[64];
  if (gigabytes < 1.0f) {
    std::snprintf(size, sizeof size, " (%.2f MB)",
                  static_cast<double>(static_cast<float>(sizeBytes) * (1.0f / 1048576.0f)));
  } else {
    std::snprintf(size, sizeof size, " (%.2f GB)", static_cast<double>(gigabytes));
  }
  return model + size;
}

std::vector<PhysicalDiskInfo> ListPhysicalDisks(const SystemRoots& roots) {
  std::vector<PhysicalDiskInfo> disks;
  for (const BlockDevice& device : ReadBlockDevices(roots, "block")) {
    // No medium (an empty card reader, an unattached loop device): nothing to sweep. A mapped
    // volume is no disk; the disk it rests on is listed.
    if (device.SizeBytes == 0 || device.Name.rfind("dm-", 0) == 0) continue;
    if (device.IsLoop && device.BackingFile.empty()) continue;
    const std::string path = roots.Dev + "/" + device.NodeName;
    // A loop device of a snap's squashfs, an ext4 image...: no disk image, nothing to sweep.
    if (device.IsLoop) {
      const auto content = ProbeBlockDevice(path, device, roots);
      if (content && !IsReadableType(content->Type)) continue;
    }
    PhysicalDiskInfo disk =
        Describe("Disk # " + std::to_string(disks.size()), ModelOf(device), path, device.SizeBytes);
    disk.Heads = HeadsOf(path);
    disk.Removable = device.Removable;
    disks.push_back(std::move(disk));
  }
  return disks;
}

std::optional<PhysicalDiskInfo> DescribeDiskImage(const std::string& path, int& error) {
  const auto device = FileDevice::Open(path, error);
  if (!device) return std::nullopt;
  PhysicalDiskInfo disk =
      Describe(path, std::filesystem::path(path).filename().string(), path, device->Size());
  disk.Heads = DiskHeads(*device);
  return disk;
}

}  // namespace velmora
