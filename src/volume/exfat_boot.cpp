/*
 * Decides whether an exFAT volume starts at a partition's first sector and turns its boot sector
 * into the partition's geometry. RecognizeExfatVolume drives the rest: it reads a region, tests
 * the fields and then the checksum, and hands the first region that passes both to
 * ApplyExfatBootSector. When no checksum holds, a boot sector with consistent fields is used
 * instead, the main one before a backup. Positions in the boot sector count the volume's own
 * sectors, so they are scaled to the 512-byte units of the partition record, which is written only
 * on success.
 */
#include "volume/exfat_boot.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "volume/little_endian.h"

namespace velmora {

namespace {

constexpr std::size_t kMustBeZeroFirst = 0x0B;
constexpr std::size_t kMustBeZeroEnd = 0x40;
constexpr std::size_t kPercentInUse = 0x70;
// Low enough that the count plus the two reserved FAT entries still fits 32 bits in
// ApplyExfatBootSector.
constexpr std::uint32_t kMaxClusterCount = 0xFFFFFFF5;
constexpr std::uint32_t kFirstFatSector = 24;  // the FAT lies after both boot regions

// The boot region read whole at `sector` (in 512-byte units) for `scale` units a sector; empty
// when it cannot be read.
std::vector<std::uint8_t> ReadRegion(const VolumeState& volume, std::uint64_t sector,
                                     std::uint32_t scale) {
  std::vector<std::uint8_t> region(std::size_t{kExfatRegionSectors} * scale * kSectorSize, 0);
  if (!volume.ReadSectors(region, sector)) return {};
  return region;
}

}  // namespace

bool IsExfatBootSector(std::span<const std::uint8_t> s) {
  if (s.size() < 512) return false;
  if (s[0] != 0xEB || s[1] != 0x76 || s[2] != 0x90) return false;
  if (std::memcmp(s.data() + 3, "EXFAT   ", 8) != 0) return false;
  if (std::any_of(s.begin() + kMustBeZeroFirst, s.begin() + kMustBeZeroEnd,
                  [](std::uint8_t b) { return b != 0; })) {
    return false;
  }
  if (s[510] != 0x55 || s[511] != 0xAA) return false;
  const unsigned sectorShift = s[kExfatBytesPerSectorShift];
  const unsigned clusterShift = s[kExfatSectorsPerClusterShift];
  // The sector shift is checked first, or the unsigned subtraction could wrap. The two shifts may
  // add up to 25, a cluster of 32 MiB.
  if (sectorShift < 9 || sectorShift > 12 || clusterShift > 25 - sectorShift) return false;
  const std::uint8_t fats = s[kExfatFatCount];
  if (fats != 1 && fats != 2) return false;
  const std::uint64_t length = le64(s, kExfatVolumeLength);
  const std::uint64_t fatOffset = le32(s, kExfatFatOffset);
  const std::uint64_t fatLength = le32(s, kExfatFatLength);
  const std::uint64_t heap = le32(s, kExfatClusterHeapOffset);
  const std::uint64_t clusters = le32(s, kExfatClusterCount);
  const std::uint64_t root = le32(s, kExfatRootCluster);
  const std::uint64_t sectorBytes = std::uint64_t{1} << sectorShift;
  // Volumes past 2^52 sectors exist on no disk; the limit keeps the products below in range.
  if (length >= (std::uint64_t{1} << 52) || clusters == 0 || clusters > kMaxClusterCount) {
    return false;
  }
  // A FAT entry takes 4 bytes and two entries precede the first cluster's: 1000 clusters need 4008
  // bytes, so 8 sectors of 512.
  if (fatOffset < kFirstFatSector || fatLength * sectorBytes < (clusters + 2) * 4) return false;
  if (heap < fatOffset + fatLength * fats || heap >= length) return false;
  // The heap is known to start before the volume's end here, so the subtraction cannot wrap.
  if (clusters > (length - heap) >> clusterShift) return false;
  // Clusters are numbered from 2, which makes the last one the count plus 1.
  return root >= 2 && root <= clusters + 1;
}

std::uint32_t ExfatSectorScale(std::span<const std::uint8_t> s) {
  const unsigned shift = le8(s, kExfatBytesPerSectorShift);
  return shift >= 9 && shift <= 12 ? 1u << (shift - 9) : 0;
}

std::uint32_t ExfatBootChecksum(std::span<const std::uint8_t> region, std::size_t sectorBytes) {
  std::uint32_t sum = 0;
  const std::size_t end = std::min(region.size(), sectorBytes * 11);
  for (std::size_t i = 0; i < end; ++i) {
    if (i == kExfatVolumeFlags || i == kExfatVolumeFlags + 1 || i == kPercentInUse) continue;
    // Rotates the sum right by one bit, then adds the byte modulo 2^32: a sum of 3 becomes
    // 0x80000001 before the addition.
    sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + region[i];
  }
  return sum;
}

bool IsExfatBootRegion(std::span<const std::uint8_t> region) {
  if (!IsExfatBootSector(region)) return false;
  const std::size_t sectorBytes = std::size_t{ExfatSectorScale(region)} * kSectorSize;
  if (region.size() < sectorBytes * kExfatRegionSectors) return false;
  const std::uint32_t sum = ExfatBootChecksum(region, sectorBytes);
  const auto checksums = region.subspan(sectorBytes * 11, sectorBytes);
  // The checksum fills its sector over and over, 128 times in 512 bytes, and one differing copy
  // rejects the region.
  for (std::size_t at = 0; at + 4 <= checksums.size(); at += 4) {
    if (le32(checksums, at) != sum) return false;
  }
  return true;
}

void ApplyExfatBootSector(PartitionRecord& p, std::span<const std::uint8_t> s) {
  const std::uint64_t scale = ExfatSectorScale(s);
  const std::uint32_t fatSectors = le32(s, kExfatFatLength);
  p.FileSystem = FS_EXFAT;
  p.TotalSectors = le64(s, kExfatVolumeLength) * scale;
  // With 4096-byte sectors (scale 8) and a shift of 3, a cluster is 64 units.
  p.SectorsPerCluster = static_cast<std::uint32_t>(scale << s[kExfatSectorsPerClusterShift]);
  p.SerialNumber = le32(s, kExfatSerial);
  p.FatEntryCount = le32(s, kExfatClusterCount) + 2;
  p.RootCluster = le32(s, kExfatRootCluster);
  p.ActiveFat = (s[kExfatFatCount] == 2 && (le16(s, kExfatVolumeFlags) & 1) != 0) ? 1 : 0;
  const std::uint64_t firstFat = p.StartSector + std::uint64_t{le32(s, kExfatFatOffset)} * scale;
  p.Fat2StartSector = s[kExfatFatCount] == 2 ? firstFat + std::uint64_t{fatSectors} * scale : 0;
  // Follows the active FAT, while Fat2StartSector keeps the second one's place whichever is
  // active.
  p.FatStartSector = p.ActiveFat ? p.Fat2StartSector : firstFat;
  // Takes the start of the cluster heap, where cluster 2 lies; the root directory itself is found
  // through RootCluster.
  p.RootDirSector = p.StartSector + std::uint64_t{le32(s, kExfatClusterHeapOffset)} * scale;
  p.BackupBootSector = p.StartSector + kExfatRegionSectors * scale;
}

bool RecognizeExfatVolume(VolumeState& volume) {
  PartitionRecord& p = volume.Partition;
  const std::uint64_t start = p.StartSector;
  const std::vector<std::uint8_t> first = ReadRegion(volume, start, 1);
  const std::uint32_t mainScale = first.empty() ? 0 : ExfatSectorScale(first);
  std::vector<std::uint8_t> main;
  if (!first.empty() && IsExfatBootSector(first)) {
    // The first read assumed 512-byte sectors; larger ones need a longer read. If that fails, main
    // stays empty and is passed over below.
    main = mainScale == 1 ? first : ReadRegion(volume, start, mainScale);
    if (IsExfatBootRegion(main)) {
      ApplyExfatBootSector(p, main);
      return true;
    }
  }
  // The backup lies 12 of the volume's own sectors in, whose size the damaged main sector may
  // no longer tell.
  std::vector<std::uint8_t> fallback;
  for (const std::uint32_t scale : {1u, 2u, 4u, 8u}) {
    std::vector<std::uint8_t> backup =
        ReadRegion(volume, start + std::uint64_t{kExfatRegionSectors} * scale, scale);
    // A boot sector that states another sector size than the one tried was met at the wrong
    // distance and is no backup of this volume.
    if (backup.empty() || !IsExfatBootSector(backup) || ExfatSectorScale(backup) != scale) {
      continue;
    }
    if (IsExfatBootRegion(backup)) {
      ApplyExfatBootSector(p, backup);
      return true;
    }
    if (fallback.empty()) fallback = std::move(backup);
  }
  // No sound checksum anywhere: a boot sector whose fields agree is still worth reading.
  if (!main.empty()) {
    ApplyExfatBootSector(p, main);
    return true;
  }
  if (!fallback.empty()) {
    ApplyExfatBootSector(p, fallback);
    return true;
  }
  return false;
}

}  // namespace velmora
