#include "volume/volume_context.h"

#include <algorithm>
#include <cstring>

#include "platform/string_table.h"
#include "platform/worker_page.h"

namespace velmora {

VolumeState VolumeContext;

bool OpenVolume(int* error) {
  int why = 0;
  auto device = FileDevice::Open(VolumeContext.DevicePath, why);
  if (error) *error = why;
  if (!device) {
    TellOpenFailure(why);
    return false;
  }
  VolumeContext.DeviceHandle = std::move(device);
  return true;
}

std::string OpenFailureText(int error) { return LoadString(147) + "\n" + std::strerror(error); }

void TellOpenFailure(int error) {
  if (WorkerPage* window = MainWindow()) {
    window->ShowMessage(OpenFailureText(error), LoadString(148), MessageIcon::Error,
                        MessageButtons::Ok);
  }
}

void OpenVolumeOn(std::unique_ptr<Device> device, std::string displayPath) {
  VolumeContext.DeviceHandle = std::move(device);
  VolumeContext.DevicePath = std::move(displayPath);
}

bool ReadSectorsByUnit(std::span<std::uint8_t> buffer, std::uint64_t sector,
                       std::uint64_t unitSectors) {
  if (ReadSectors(buffer, sector)) return true;
  const std::size_t unitBytes = static_cast<std::size_t>(unitSectors * kSectorSize);
  if (unitBytes == 0 || buffer.size() <= unitBytes) {
    std::fill(buffer.begin(), buffer.end(), 0);
    return false;
  }
  bool all = true;
  for (std::size_t at = 0; at < buffer.size(); at += unitBytes, sector += unitSectors) {
    const auto unit = buffer.subspan(at, std::min(unitBytes, buffer.size() - at));
    if (!ReadSectors(unit, sector)) {
      std::fill(unit.begin(), unit.end(), 0);
      all = false;
    }
  }
  return all;
}

bool ReadSectors(std::span<std::uint8_t> buffer, std::uint64_t sector) {
  Device* device = VolumeContext.DeviceHandle.get();
  if (!device) return false;
  return device->ReadAt(sector * kSectorSize, buffer);
}

void CloseDevice() {
  VolumeContext.DeviceHandle.reset();
  VolumeContext.Partition = PartitionRecord{};
}

void PrimeLogicalDrive(const std::string& fileSystemName, std::uint64_t sizeBytes) {
  const std::uint64_t n = sizeBytes / kSectorSize;
  PartitionRecord& p = VolumeContext.Partition;
  if (fileSystemName == "NTFS") {
    p.FileSystem = FS_NTFS;
    // The NTFS backup boot sector is the last sector of the partition. Linux reports the whole
    // partition's size, so that sector is n - 1 (sector n lies past the end).
    p.BackupBootSector = n == 0 ? 0 : n - 1;
    p.TotalSectors = n;
  } else if (fileSystemName == "FAT32") {
    p.FileSystem = FS_FAT32;
    p.BackupBootSector = 6;
    p.TotalSectors = n & 0xFFFFFFFFu;
  } else {
    p.FileSystem = FS_FAT16;
    p.TotalSectors = n & 0xFFFFFFFFu;
  }
}

}  // namespace velmora
