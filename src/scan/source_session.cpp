/*
 * Opens a source, primes its partition record and prepares the volume, turning each failure into
 * an OpenResult. The path overloads open the file through OpenImage and pass the device on; the
 * device overloads end in OpenSource, InstallDevice or OpenDiskVolume, which close the earlier
 * volume first. PrepareVolume then recognises the file system and, for NTFS, reads the $MFT's
 * runs. All state lives in the caller's Recovery, so opening a source discards the previous tree
 * and lost-partition list.
 */
#include "scan/source_session.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "images/disk_volumes.h"
#include "images/image_source.h"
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

// Shows the failure on `window` and returns it with the errno and its text, so the caller need not
// show it again.
OpenResult CannotOpen(WorkerPage* window, int error) {
  TellOpenFailure(window, error);
  return {OpenStatus::CannotOpen, 289, error, std::strerror(error)};
}

// An image that could not be opened: its file, or its container, with the reason.
OpenResult CannotOpen(Recovery& recovery, const OpenedImage& image, const std::string& path,
                      WorkerPage* window) {
  // The earlier volume is closed first, then the path is set, so after a failure the recovery
  // names the source that was asked for and holds nothing of the old one.
  CloseVolume(recovery);
  recovery.VolumeContext.DevicePath = path;
  TellOpenFailureText(window, image.FailureText());
  return {OpenStatus::CannotOpen, 289, image.Error, image.Reason};
}

// libblkid's name of a file system we do not read, in a sentence.
TableText ForeignTypeReason(const std::string& type) {
  // Names spelt out letter by letter (ext4, xfs, hfsplus, iso9660) take "an".
  const bool an = !type.empty() && (std::string("aeiox").find(type[0]) != std::string::npos ||
                                    type.rfind("hfs", 0) == 0);
  // The search from position 0 only matches at the start: "xfs" and "hfsplus" give string 291,
  // "btrfs" gives 292.
  return TableText(an ? 291 : 292, {type});
}

OpenResult Prepared(Recovery& recovery, std::uint32_t failureMessage) {
  if (PrepareVolume(recovery)) return {};
  // A FAT or exFAT volume we do not read says why; nothing else is read for that.
  const VolumeState& volume = recovery.VolumeContext;
  // Starts zeroed, so bytes that the read does not fill are zero rather than random when the
  // reason is looked up.
  std::array<std::uint8_t, 512> sector{};
  volume.ReadSectors(sector, volume.Partition.StartSector);
  return {OpenStatus::NotRecognized, failureMessage, 0, UnsupportedVolumeReason(sector)};
}

// A logical drive or image: the reason it is not read, and the lost-partition search suggested
// only where it may help, on a whole disk or an image with nothing known at its start.
OpenResult PreparedSource(Recovery& recovery, const std::string& type, bool partition) {
  OpenResult result = Prepared(recovery, 289);
  // A reason already given here is that of an unsupported FAT or exFAT volume; it is more exact
  // than the ones below, so it stands.
  if (result.Ok() || !result.Reason.empty()) return result;
  // The three excluded types are file systems we do read. When such a volume fails to prepare,
  // naming its type would explain nothing, so the boot sector is looked at instead.
  const bool known = !type.empty() && type != "vfat" && type != "ntfs" && type != "exfat";
  if (known) {
    result.Reason = ForeignTypeReason(type);
    return result;
  }
  std::array<std::uint8_t, 512> sector{};
  recovery.VolumeContext.ReadSectors(sector, recovery.VolumeContext.Partition.StartSector);
  if (IsFatBootSector(sector) || IsNtfsBootSector(sector)) {
    return result;  // a boot sector we know on a volume too damaged to prepare
  }
  result.Reason = TableText(290);
  // A partition keeps 289, since a search for lost partitions inside it is not suggested; a whole
  // disk or image changes to 147.
  if (!partition) result.MessageId = 147;
  return result;
}

// Starts over on `device` (a caller-opened source); false when there is none.
bool InstallDevice(Recovery& recovery, std::unique_ptr<Device> device, const std::string& path) {
  // Closing comes first because it releases the old device and all that was read from it. The path
  // is recorded even when `device` is null.
  CloseVolume(recovery);
  recovery.VolumeContext.DevicePath = path;
  if (!device) return false;
  recovery.VolumeContext.OpenVolumeOn(std::move(device), path);
  return true;
}

OpenResult OpenSource(Recovery& recovery, std::unique_ptr<Device> device, const std::string& path,
                      const std::string& fileSystemName, const std::string& type, bool partition,
                      WorkerPage* window) {
  // A null device brings no errno of its own, so EBADF stands in for it.
  if (!InstallDevice(recovery, std::move(device), path)) return CannotOpen(window, EBADF);
  VolumeState& volume = recovery.VolumeContext;
  // Needs the device in place, as the record is primed with the size the opened device reports.
  volume.PrimeLogicalDrive(fileSystemName, volume.DeviceHandle->Size());
  return PreparedSource(recovery, type, partition);
}

}  // namespace

TableText OpenResult::MessageText() const {
  // Message 0 gives an empty text even if a Reason is set.
  if (MessageId == 0) return {};
  const TableText message(static_cast<int>(MessageId));
  return Reason.empty() ? message : message + "\n" + Reason;
}

OpenResult OpenLogicalDrive(Recovery& recovery, const std::string& path, WorkerPage* window) {
  OpenedImage image = OpenImage(path);
  if (!image.Ok()) return CannotOpen(recovery, image, path, window);
  return OpenLogicalDrive(recovery, std::move(image.Source), path, window);
}

OpenResult OpenLogicalDrive(Recovery& recovery, std::unique_ptr<Device> device,
                            const std::string& path, WorkerPage* window) {
  // The probe below dereferences the device, so a null one takes the path that fails with EBADF.
  if (!device) return OpenLogicalDriveAs(recovery, nullptr, path, {}, window);
  // Points into `device`, so both the probe and the partition test must be done before the device
  // is moved on. A container is no FileDevice, gives null here and so does not count as a
  // partition.
  const auto* file = dynamic_cast<const FileDevice*>(device.get());
  const SourceInfo info = ProbeOpenedSource(*device);
  const bool partition = file && IsPartitionDevice(*file);
  return OpenSource(recovery, std::move(device), path, info.FileSystemName, info.Type, partition,
                    window);
}

OpenResult OpenLogicalDrive(Recovery& recovery, std::unique_ptr<Device> device,
                            const std::string& path, const SourceInfo& info, bool partition,
                            WorkerPage* window) {
  return OpenSource(recovery, std::move(device), path, info.FileSystemName, info.Type, partition,
                    window);
}

OpenResult OpenLogicalDriveAs(Recovery& recovery, std::unique_ptr<Device> device,
                              const std::string& path, const std::string& fileSystemName,
                              WorkerPage* window) {
  // With no type and `partition` false, a source without a known boot sector ends with reason 290
  // and message 147.
  return OpenSource(recovery, std::move(device), path, fileSystemName, {}, false, window);
}

OpenResult OpenPhysicalDisk(Recovery& recovery, const std::string& path, WorkerPage* window) {
  OpenedImage image = OpenImage(path);
  if (!image.Ok()) return CannotOpen(recovery, image, path, window);
  return OpenPhysicalDisk(recovery, std::move(image.Source), path, window);
}

OpenResult OpenPhysicalDisk(Recovery& recovery, std::unique_ptr<Device> device,
                            const std::string& path, WorkerPage* window) {
  if (!InstallDevice(recovery, std::move(device), path)) return CannotOpen(window, EBADF);
  VolumeState& volume = recovery.VolumeContext;
  // Whole sectors only: the division drops a partial sector at the end of an image.
  volume.Partition.TotalSectors = volume.DeviceHandle->Size() / kSectorSize;
  return {};
}

std::uint32_t OpenedDiskHeads(const Recovery& recovery) {
  // The cast gives null both for no device and for one that is not a plain file or disk; either
  // way the default is returned.
  const auto* file = dynamic_cast<const FileDevice*>(recovery.VolumeContext.DeviceHandle.get());
  return file ? DiskHeads(*file) : kDefaultHeads;
}

OpenResult PrepareLostPartition(Recovery& recovery, std::size_t index) {
  const LostPartitions& list = recovery.LostPartitionList;
  // Leaves the recovery untouched, so another index can be tried on the same disk.
  if (index >= list.size()) return {OpenStatus::NoSuchVolume, 0, 0, {}};
  // The disk stays open; the chosen volume's record replaces the disk's.
  const PartitionRecord chosen = list[index];
  recovery.VolumeContext.Partition = chosen;
  OpenResult result = Prepared(recovery, 258);
  // Changed only on success. After a failure DevicePath still names the disk, though the partition
  // record is already the chosen volume's.
  if (result.Ok()) recovery.VolumeContext.DevicePath = DescribeLostPartition(index, chosen).Letter;
  return result;
}

OpenResult OpenDiskVolume(Recovery& recovery, std::unique_ptr<Device> device,
                          const std::string& path, std::uint32_t number, WorkerPage* window) {
  CloseVolume(recovery);
  VolumeState& volume = recovery.VolumeContext;
  volume.DevicePath = path;
  if (!device) return CannotOpen(window, EBADF);
  // The table is read while `device` is still ours; it is moved into the volume only once the
  // entry is found.
  const std::vector<DiskVolume> volumes = ListDiskVolumes(*device);
  const DiskVolume* chosen = nullptr;
  for (const DiskVolume& candidate : volumes) {
    // Points into `volumes`, which lives to the end of the method. There is no early exit, so of
    // two entries with one number the later is taken.
    if (candidate.Entry.Number == number) chosen = &candidate;
  }
  // Nothing has been installed yet: the device is dropped with the parameter, and the recovery
  // stays closed with only its path set.
  if (chosen == nullptr) return {OpenStatus::NoSuchVolume, 0, 0, {}};
  volume.OpenVolumeOn(std::move(device), path);
  PrimeDiskVolume(volume.Partition, *chosen);
  return Prepared(recovery, 147);
}

OpenResult OpenDiskVolume(Recovery& recovery, const std::string& path, std::uint32_t number,
                          WorkerPage* window) {
  OpenedImage image = OpenImage(path);
  if (!image.Ok()) return CannotOpen(recovery, image, path, window);
  return OpenDiskVolume(recovery, std::move(image.Source), path, number, window);
}

bool PrepareVolume(Recovery& recovery) {
  VolumeState& volume = recovery.VolumeContext;
  if (!RecognizeVolume(volume)) return false;
  // For NTFS a recognised boot sector is not enough: without the $MFT's runs the volume does not
  // count as prepared.
  if (volume.Partition.FileSystem == FS_NTFS) return PrepareMft(volume, recovery.Mft);
  return true;
}

bool CloseVolume(Recovery& recovery) {
  recovery.VolumeContext.CloseDevice();
  // The reason content could not be read and the wish to keep ticks belong to the old source, and
  // must not pass to the next one.
  recovery.ContentUnavailable = {};
  recovery.KeepTicks = false;
  FreeDataRuns(recovery.Mft.MftRunList);
  recovery.Mft.MftRecordCount = 0;
  FreeLostPartitions(recovery.LostPartitionList);
  recovery.Tree.FreeWholeTree();
  return true;
}

}  // namespace velmora
