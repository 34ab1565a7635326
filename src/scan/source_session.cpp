#include "scan/source_session.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "ntfs/data_runs.h"
#include "ntfs/mft_record.h"
#include "partitions/lost_drive_info.h"
#include "partitions/lost_partition_list.h"
#include "platform/disk_geometry.h"
#include "platform/source_probe.h"
#include "presentation/string_table.h"
#include "volume/boot_sector.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

OpenResult CannotOpen(WorkerPage* window, int error) {
  TellOpenFailure(window, error);
  return {OpenStatus::CannotOpen, 147, error, std::strerror(error)};
}

OpenResult Prepared(std::uint32_t failureMessage) {
  if (PrepareVolume()) return {};
  // A FAT or exFAT volume we do not read says why; nothing else is read for that.
  std::array<std::uint8_t, 512> sector{};
  ReadSectors(sector, VolumeContext.Partition.StartSector);
  return {OpenStatus::NotRecognized, failureMessage, 0, UnsupportedVolumeReason(sector)};
}

}  // namespace

std::string OpenResult::MessageText() const {
  if (MessageId == 0) return {};
  return Reason.empty() ? LoadString(MessageId) : LoadString(MessageId) + "\n" + Reason;
}

OpenResult OpenLogicalDrive(const std::string& path, WorkerPage* window) {
  int error = 0;
  auto device = FileDevice::Open(path, error);
  if (!device) {
    CloseVolume();
    VolumeContext.DevicePath = path;
    return CannotOpen(window, error);
  }
  return OpenLogicalDrive(std::move(device), path, window);
}

OpenResult OpenLogicalDrive(std::unique_ptr<FileDevice> device, const std::string& path,
                            WorkerPage* window) {
  if (!device) return OpenLogicalDriveAs(nullptr, path, {}, window);
  const SourceInfo info = ProbeDevice(*device);
  return OpenLogicalDriveAs(std::move(device), path, info.FileSystemName, window);
}

OpenResult OpenLogicalDriveAs(std::unique_ptr<Device> device, const std::string& path,
                              const std::string& fileSystemName, WorkerPage* window) {
  CloseVolume();
  VolumeContext.DevicePath = path;
  if (!device) return CannotOpen(window, EBADF);
  const std::uint64_t size = device->Size();
  OpenVolumeOn(std::move(device), path);
  PrimeLogicalDrive(fileSystemName, size);
  return Prepared(147);
}

OpenResult OpenPhysicalDisk(const std::string& path, WorkerPage* window) {
  CloseVolume();
  VolumeContext.DevicePath = path;
  int error = 0;
  if (!OpenVolume(window, &error)) return {OpenStatus::CannotOpen, 147, error, std::strerror(error)};
  VolumeContext.Partition.TotalSectors = VolumeContext.DeviceHandle->Size() / kSectorSize;
  return {};
}

OpenResult OpenPhysicalDisk(std::unique_ptr<Device> device, const std::string& path,
                            WorkerPage* window) {
  CloseVolume();
  VolumeContext.DevicePath = path;
  if (!device) return CannotOpen(window, EBADF);
  const std::uint64_t size = device->Size();
  OpenVolumeOn(std::move(device), path);
  VolumeContext.Partition.TotalSectors = size / kSectorSize;
  return {};
}

std::uint32_t OpenedDiskHeads() {
  const auto* file = dynamic_cast<const FileDevice*>(VolumeContext.DeviceHandle.get());
  return file ? DiskHeads(*file) : kDefaultHeads;
}

OpenResult PrepareLostPartition(std::size_t index) {
  if (index >= LostPartitionList.size()) return {OpenStatus::NoSuchVolume, 0, 0, {}};
  // The disk stays open; the chosen volume's record replaces the disk's.
  const PartitionRecord chosen = LostPartitionList[index];
  VolumeContext.Partition = chosen;
  OpenResult result = Prepared(258);
  if (result.Ok()) VolumeContext.DevicePath = DescribeLostPartition(index, chosen).Letter;
  return result;
}

bool PrepareVolume() {
  if (!RecognizeVolume()) return false;
  if (VolumeContext.Partition.FileSystem == FS_NTFS) return PrepareMft();
  return true;
}

bool CloseVolume() {
  CloseDevice();
  FreeDataRuns(MftRunList);
  MftRecordCount = 0;
  FreeLostPartitions();
  FreeWholeTree();
  return true;
}

}  // namespace velmora
