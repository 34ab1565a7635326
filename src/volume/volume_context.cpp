/*
 * Holds the opened device with its paths and partition record, reads sectors from it with
 * fallbacks for damaged areas, and words open failures for the user. A read is tried as one
 * request first and split into units only when that fails, so intact areas cost a single call.
 * Whatever cannot be read is zeroed, and the content read also notes it as a gap. A device must be
 * installed before reads can succeed; without one they fail.
 */
#include "volume/volume_context.h"

#include <algorithm>
#include <cstring>

#include "presentation/string_table.h"
#include "worker/worker_page.h"

namespace velmora {

TableText OpenFailureText(int error) { return TableText(289) + "\n" + std::strerror(error); }

void TellOpenFailure(WorkerPage* window, int error) {
  TellOpenFailureText(window, OpenFailureText(error));
}

void TellOpenFailureText(WorkerPage* window, const TableText& text) {
  if (window) window->ShowMessage(text, TableText(148), MessageIcon::Error, MessageButtons::Ok);
}

void VolumeState::OpenVolumeOn(std::unique_ptr<Device> device, std::string displayPath) {
  DeviceHandle = std::move(device);
  // Copied before the move below empties displayPath.
  SourcePath = displayPath;
  DevicePath = std::move(displayPath);
}

bool VolumeState::ReadSectorsByUnit(std::span<std::uint8_t> buffer, std::uint64_t sector,
                                    std::uint64_t unitSectors) const {
  Device* device = DeviceHandle.get();
  if (!device) {
    std::fill(buffer.begin(), buffer.end(), 0);
    return false;
  }
  // The qualifier is needed because the member of the same name hides the free function.
  return velmora::ReadSectorsByUnit(*device, buffer, sector, unitSectors);
}

bool ReadSectorsByUnit(Device& device, std::span<std::uint8_t> buffer, std::uint64_t sector,
                       std::uint64_t unitSectors) {
  if (device.ReadAt(sector * kSectorSize, buffer)) return true;
  const std::size_t unitBytes = static_cast<std::size_t>(unitSectors * kSectorSize);
  // A buffer of one unit or less would only repeat the failed request, and a unit of 0 would never
  // advance the loop below.
  if (unitBytes == 0 || buffer.size() <= unitBytes) {
    std::fill(buffer.begin(), buffer.end(), 0);
    return false;
  }
  bool all = true;
  for (std::size_t at = 0; at < buffer.size(); at += unitBytes, sector += unitSectors) {
    // The last unit may be shorter: 10 sectors in units of 4 are read as 4, 4 and 2.
    const auto unit = buffer.subspan(at, std::min(unitBytes, buffer.size() - at));
    if (!device.ReadAt(sector * kSectorSize, unit)) {
      std::fill(unit.begin(), unit.end(), 0);
      all = false;
    }
  }
  return all;
}

bool VolumeState::ReadContentSectors(std::span<std::uint8_t> buffer, std::uint64_t sector,
                                     std::uint64_t unitSectors, ContentGaps* gaps,
                                     std::uint64_t offset) const {
  const Device* device = DeviceHandle.get();
  const std::uint64_t sourceBytes = device ? device->Size() : 0;
  const std::uint64_t at = sector * kSectorSize;
  // What lies past the end of the source (a truncated image, a damaged size) cannot be read.
  const std::size_t inside = static_cast<std::size_t>(
      at >= sourceBytes ? 0 : std::min<std::uint64_t>(buffer.size(), sourceBytes - at));
  // With a source of 1000 sectors, 8 sectors read at 996 have 2048 bytes inside; the other 2048
  // become zeros and a gap at offset + 2048. A closed device counts as size 0, so the whole buffer
  // is a gap.
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(inside), buffer.end(), 0);
  if (gaps) gaps->Add(offset + inside, buffer.size() - inside);
  const auto part = buffer.first(inside);
  if (part.empty()) return buffer.empty();
  if (ReadSectors(part, sector)) return inside == buffer.size();
  // At least one sector, so that the loop advances even when unitSectors is 0.
  const std::size_t unitBytes =
      static_cast<std::size_t>(std::max<std::uint64_t>(unitSectors, 1) * kSectorSize);
  bool all = inside == buffer.size();
  for (std::size_t done = 0; done < part.size(); done += unitBytes) {
    const auto unit = part.subspan(done, std::min(unitBytes, part.size() - done));
    if (ReadSectors(unit, sector + done / kSectorSize)) continue;
    std::fill(unit.begin(), unit.end(), 0);
    if (gaps) gaps->Add(offset + done, unit.size());
    all = false;
  }
  return all;
}

// DevicePath is kept, so the name of the source remains available after closing.
void VolumeState::CloseDevice() {
  DeviceHandle.reset();
  SourcePath.clear();
  MapPath.clear();
  Partition = PartitionRecord{};
}

// Names are matched exactly, case included, and unknown ones are primed as FAT16. Fields a branch
// does not set keep their earlier values.
void VolumeState::PrimeLogicalDrive(const std::string& fileSystemName, std::uint64_t sizeBytes) {
  // A trailing partial sector is dropped: 1300 bytes give 2 sectors.
  const std::uint64_t n = sizeBytes / kSectorSize;
  PartitionRecord& p = Partition;
  if (fileSystemName == "NTFS") {
    p.FileSystem = FS_NTFS;
    // The NTFS backup boot sector is the last sector of the partition. Linux reports the whole
    // partition's size, so that sector is n - 1 (sector n lies past the end).
    p.BackupBootSector = n == 0 ? 0 : n - 1;
    p.TotalSectors = n;
  } else if (fileSystemName == "exFAT") {
    // The backup boot region's place depends on the sector size, read from the volume itself.
    p.FileSystem = FS_EXFAT;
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
