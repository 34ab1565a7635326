/*
 * Asks libblkid what file system a source holds. ProbeSource opens a path and passes the device to
 * ProbeDevice, which reports the size in any case and leaves the type, name and UUID empty when
 * nothing is recognised.
 */
#include "platform/source_probe.h"

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace velmora {

namespace {

struct ProbeDeleter {
  void operator()(blkid_probe probe) const { blkid_free_probe(probe); }
};

// The data belongs to the probe, so it is copied into a string before the probe is freed.
std::string Value(blkid_probe probe, const char* name) {
  const char* data = nullptr;
  if (blkid_probe_lookup_value(probe, name, &data, nullptr) == 0 && data) return data;
  return {};
}

}  // namespace

// Any vfat version but FAT32 and FAT16, FAT12 included, becomes plain "FAT"; other types give an
// empty name.
std::string FileSystemName(const std::string& type, const std::string& version) {
  if (type == "ntfs") return "NTFS";
  if (type == "exfat") return "exFAT";
  if (type != "vfat") return {};
  if (version == "FAT32" || version == "FAT16") return version;
  return "FAT";
}

std::optional<SourceInfo> ProbeSource(const std::string& path, int& error) {
  // Opening through our own read-only device first gives the real reason when it fails.
  auto device = FileDevice::Open(path, error);
  if (!device) return std::nullopt;
  error = 0;
  return ProbeDevice(*device);
}

SourceInfo ProbeDevice(const FileDevice& device) {
  SourceInfo info;
  info.SizeBytes = device.Size();
  std::unique_ptr<std::remove_pointer_t<blkid_probe>, ProbeDeleter> probe(blkid_new_probe());
  // Offset 0 and size 0 make libblkid cover the whole device. The descriptor stays the device's
  // own.
  if (probe && blkid_probe_set_device(probe.get(), device.Descriptor(), 0, 0) == 0) {
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(),
                                      BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION | BLKID_SUBLKS_UUID);
    // Nonzero means nothing found, conflicting signatures or an error; all three leave the type
    // empty.
    if (blkid_do_safeprobe(probe.get()) == 0) {
      info.Type = Value(probe.get(), "TYPE");
      info.FileSystemName = FileSystemName(info.Type, Value(probe.get(), "VERSION"));
      info.Uuid = Value(probe.get(), "UUID");
    }
  }
  return info;
}

bool IsPartitionDevice(const FileDevice& device) {
  struct stat st {};
  if (!device.IsBlockDevice() || ::fstat(device.Descriptor(), &st) != 0) return false;
  // sysfs has this file only for partitions: device 8:17 is looked up as
  // /sys/dev/block/8:17/partition.
  const std::string attribute = "/sys/dev/block/" + std::to_string(major(st.st_rdev)) + ":" +
                                std::to_string(minor(st.st_rdev)) + "/partition";
  return ::access(attribute.c_str(), F_OK) == 0;
}

}  // namespace velmora
