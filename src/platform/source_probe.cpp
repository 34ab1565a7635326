#include "platform/source_probe.h"

#include <blkid/blkid.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace velmora {

namespace {

struct ProbeDeleter {
  void operator()(blkid_probe probe) const { blkid_free_probe(probe); }
};

std::string Value(blkid_probe probe, const char* name) {
  const char* data = nullptr;
  if (blkid_probe_lookup_value(probe, name, &data, nullptr) == 0 && data) return data;
  return {};
}

}  // namespace

std::optional<SourceInfo> ProbeSource(const std::string& path, int& error) {
  // Opening through our own read-only device first gives the real reason when it fails.
  auto device = FileDevice::Open(path, error);
  if (!device) return std::nullopt;
  return ProbeDevice(*device);
}

SourceInfo ProbeDevice(const FileDevice& device) {
  SourceInfo info;
  info.SizeBytes = device.Size();
  std::unique_ptr<std::remove_pointer_t<blkid_probe>, ProbeDeleter> probe(blkid_new_probe());
  if (probe && blkid_probe_set_device(probe.get(), device.Descriptor(), 0, 0) == 0) {
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION |
                                                       BLKID_SUBLKS_UUID);
    if (blkid_do_safeprobe(probe.get()) == 0) {
      const std::string type = Value(probe.get(), "TYPE");
      const std::string version = Value(probe.get(), "VERSION");
      if (type == "ntfs") {
        info.FileSystemName = "NTFS";
      } else if (type == "vfat") {
        info.FileSystemName = version == "FAT32" ? "FAT32" : "FAT";
      }
      info.Uuid = Value(probe.get(), "UUID");
    }
  }
  return info;
}

}  // namespace velmora
