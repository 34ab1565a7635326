// Opening a source and preparing the volume on it, the one way every front end does it: a
// logical drive or disk image, a whole disk for the lost-partition sweep, a volume that sweep
// found; and closing everything again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/source_probe.h"
#include "scan/recovery.h"
#include "worker/worker_page.h"

namespace velmora {

enum class OpenStatus {
  Ready,          // the volume is prepared (a disk: open for the sweep)
  CannotOpen,     // the system would not open the source; Error says why
  NotRecognized,  // no FAT16, FAT32 or NTFS volume could be prepared
  NoSuchVolume,   // the lost-partition list has no volume with that number
};

struct OpenResult {
  OpenStatus Status = OpenStatus::Ready;
  // The string to show on failure: 289 for a source that cannot be opened or recognised, 147
  // (which suggests the lost-partition search) for a whole disk or image with no volume we know
  // at its start, 258 for a found volume that cannot be prepared; 0 when ready and NoSuchVolume.
  std::uint32_t MessageId = 0;
  int Error = 0;  // errno of CannotOpen (EACCES: a user may ask udisks2 for a descriptor)
  // The system's text for Error; for NotRecognized why: a FAT volume we do not support (FAT12,
  // too small...), libblkid's type of another file system, or no boot sector we know.
  TableText Reason;

  bool Ok() const { return Status == OpenStatus::Ready; }
  // String MessageId, with Reason on a line of its own when there is one; empty for none.
  TableText MessageText() const;
};

// Every OpenLogicalDrive and OpenPhysicalDisk failure of kind CannotOpen has already been shown
// on `window` (the caller's main window) when one is given, as OpenVolume does; the other
// failures are the caller's to show (MessageText).

// A logical drive or disk image (any container OpenImage reads): CloseVolume, open `path`
// read-only, ask libblkid for its file system, prime the partition record as for a logical drive,
// PrepareVolume. DevicePath = path.
OpenResult OpenLogicalDrive(Recovery& recovery, const std::string& path,
                            WorkerPage* window = nullptr);
// The same on a source the caller opened (FileDevice::FromDescriptor, or an image container);
// `path` is what to show. A raw source is probed by libblkid, a container by its boot sector.
OpenResult OpenLogicalDrive(Recovery& recovery, std::unique_ptr<Device> device,
                            const std::string& path, WorkerPage* window = nullptr);
// The same on a device that wraps the source (its rescue map), probed before it was wrapped:
// `info` and `partition` are what ProbeDevice and IsPartitionDevice said of the source itself.
OpenResult OpenLogicalDrive(Recovery& recovery, std::unique_ptr<Device> device,
                            const std::string& path, const SourceInfo& info, bool partition,
                            WorkerPage* window = nullptr);
// The same on any device, primed from `fileSystemName` ("NTFS", "FAT32", anything else: FAT16)
// instead of a probe: memory devices in tests and fuzzing.
OpenResult OpenLogicalDriveAs(Recovery& recovery, std::unique_ptr<Device> device,
                              const std::string& path, const std::string& fileSystemName,
                              WorkerPage* window = nullptr);

// A whole disk (or disk image) for the lost-partition sweep: CloseVolume, open read-only,
// TotalSectors = the disk's size in sectors. DevicePath = path.
OpenResult OpenPhysicalDisk(Recovery& recovery, const std::string& path,
                            WorkerPage* window = nullptr);
OpenResult OpenPhysicalDisk(Recovery& recovery, std::unique_ptr<Device> device,
                            const std::string& path, WorkerPage* window = nullptr);
// Heads per cylinder of the opened disk (HDIO_GETGEO); kDefaultHeads for an image file, a
// device that cannot say, or none open.
std::uint32_t OpenedDiskHeads(const Recovery& recovery);

// Volume `index` of LostPartitionList on the still open disk: the node is copied over the
// partition record and prepared. DevicePath = its "Lost logical drive N" label when ready.
OpenResult PrepareLostPartition(Recovery& recovery, std::size_t index);

// Volume `number` of the partition table on `device` (a whole-disk source): the table entry's
// StartSector and TotalSectors become the partition record and the volume is prepared.
// NoSuchVolume when the table has no such entry. DevicePath = path.
OpenResult OpenDiskVolume(Recovery& recovery, std::unique_ptr<Device> device,
                          const std::string& path, std::uint32_t number,
                          WorkerPage* window = nullptr);
OpenResult OpenDiskVolume(Recovery& recovery, const std::string& path, std::uint32_t number,
                          WorkerPage* window = nullptr);

// RecognizeVolume, then for NTFS the $MFT's run list (PrepareMft).
bool PrepareVolume(Recovery& recovery);

// Closes the device, frees the tree (with its totals and find state), the $MFT run list and the
// lost-partition list, and zeroes the partition record. Always true.
bool CloseVolume(Recovery& recovery);

}  // namespace velmora
