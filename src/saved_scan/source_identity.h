// What tells one source from another when a saved scan is opened again: its size, the volume's
// file system and serial number, and digests of the source's first sectors and of the volume's
// boot sector. Content is read from a source only when all of them match.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/device.h"
#include "volume/volume_context.h"

namespace velmora {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The source's first sectors digested: enough for a partition table and a volume's boot region.
inline constexpr std::uint64_t kIdentitySectors = 64;

struct SourceIdentity {
  std::string Path;  // the file or device the scan opened
  std::uint64_t Size = 0;
  std::uint8_t FileSystem = FS_NONE;
  std::uint64_t SerialNumber = 0;
  Sha256Digest FirstSectors{};  // the first kIdentitySectors sectors of the source
  Sha256Digest BootSector{};    // the volume's first sector

  // Every field but the path: a moved source is still the same source.
  bool SameSource(const SourceIdentity& other) const {
    return Size == other.Size && FileSystem == other.FileSystem &&
           SerialNumber == other.SerialNumber && FirstSectors == other.FirstSectors &&
           BootSector == other.BootSector;
  }
};

// The identity of `device` with the volume `partition` on it; `path` is kept as it is. False when
// the first sectors or the boot sector cannot be read.
bool IdentifySource(Device& device, const PartitionRecord& partition, const std::string& path,
                    SourceIdentity& identity);

// Lower-case hex of a digest, and back (false for anything but 64 hex digits).
std::string DigestHex(const Sha256Digest& digest);
bool ParseDigestHex(const std::string& text, Sha256Digest& digest);

}  // namespace velmora
