// Disk image containers as devices: E01/Ex01 (libewf), split raw, VMDK (libvmdk), VHD and VHDX
// (libvhdi), QCOW2 (libqcow), each recognised by its content and read through its library, which
// opens every file read-only. Anything else is read raw, as a file or block device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/drive_list.h"
#include "platform/source_probe.h"
#include "presentation/table_text.h"

namespace velmora {

enum class ImageFormat { Raw, SplitRaw, Ewf, Vmdk, Vhd, Vhdx, Qcow };

// "raw", "split raw", "E01", "VMDK", "VHD", "VHDX", "QCOW2".
const char* ImageFormatName(ImageFormat format);

struct OpenedImage {
  std::unique_ptr<Device> Source;  // null when it could not be opened
  ImageFormat Format = ImageFormat::Raw;
  int Error = 0;          // errno when a file could not be opened at all
  TableText Reason;       // why the container could not be read, or the system's text for Error
  std::string StoredMd5;  // E01: the acquisition's hashes, lower-case hex; empty when none
  std::string StoredSha1;
  std::vector<std::string> Files;  // every file read: segments, extents, parents

  bool Ok() const { return Source != nullptr; }
  // "Failed to open drive." with the reason on its own line.
  TableText FailureText() const;
};

// Opens `path` read-only as the image its first bytes say it is.
OpenedImage OpenImage(const std::string& path);

// The files of a split raw image whose first part is `path` (IMAGE.001 or IMAGE.000, IMAGE.aa),
// in order, when a second part lies beside it; empty otherwise.
std::vector<std::string> SplitImageParts(const std::string& path);

// The stored hashes of an E01 compared with its data, read whole through libewf, which checks
// every chunk's checksum as it reads.
struct EwfVerification {
  std::string StoredMd5, StoredSha1;      // empty when the image holds none
  std::string ComputedMd5, ComputedSha1;  // of the media data
  std::uint32_t ChecksumErrors = 0;       // areas whose chunks failed their checksum
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ErrorSectors;  // first, count
  bool Complete = false;  // every byte was read (not stopped)
};
// Reads the E01 `image` (opened by OpenImage) whole; `progress` is called with the bytes done
// and returns false to stop. None when `image` is no E01.
std::optional<EwfVerification> VerifyEwf(
    const OpenedImage& image,
    const std::function<bool(std::uint64_t done, std::uint64_t total)>& progress);

// What libblkid says of a raw source (a FileDevice); for a container, which libblkid cannot look
// into, what the boot sector at its start says (NTFS, exFAT, FAT32, FAT16, or nothing).
SourceInfo ProbeOpenedSource(Device& device);

// An image file the user chose, described for the drive list with its format and stored hashes;
// none when it cannot be opened, with `failureText` saying why (OpenedImage::FailureText).
std::optional<DriveInfo> DescribeImage(const std::string& path, TableText& failureText);

}  // namespace velmora
