#include "partitions/found_volume.h"

#include "volume/exfat_boot.h"
#include "volume/little_endian.h"

namespace velmora {

namespace {

constexpr std::uint64_t kTrack = 63;
constexpr std::uint64_t kFat32BackupOffset = 6;

std::uint64_t RaiseToTrack(std::uint64_t v) { return (v + kTrack - 1) / kTrack * kTrack; }
std::uint64_t LowerToTrack(std::uint64_t v) { return v / kTrack * kTrack; }

bool AllowsFat16(ProbeRole role) {
  return role != ProbeRole::AlignedFat32Backup && role != ProbeRole::AlignedNtfsBackup &&
         role != ProbeRole::AlignedExfatBackup;
}

bool Fat32AsMain(ProbeRole role) {
  return role == ProbeRole::CylinderStart || role == ProbeRole::TrackStart ||
         role == ProbeRole::AlignedStart;
}

bool Fat32AsBackup(ProbeRole role) {
  return role == ProbeRole::CylinderStartBackup || role == ProbeRole::TrackStartBackup ||
         role == ProbeRole::AlignedFat32Backup;
}

bool NtfsAsMain(ProbeRole role) { return Fat32AsMain(role); }

bool NtfsAsBackup(ProbeRole role) {
  return role == ProbeRole::CylinderEndSecond || role == ProbeRole::CylinderEndLast ||
         role == ProbeRole::AlignedNtfsBackup;
}

bool OnBoundary(ProbeRole role) {
  return role == ProbeRole::AlignedStart || role == ProbeRole::AlignedNtfsBackup;
}

}  // namespace

std::optional<PartitionRecord> FoundVolume(BootSector s, const Probe& probe) {
  const std::uint64_t c = probe.Sector;
  const ProbeRole role = probe.Role;
  // Counts of a volume with larger sectors become 512-byte counts. Its backup copies lie where
  // no probe of 512-byte steps looks for them (6 of its sectors in, or its last sector), so only
  // its main boot sector is taken.
  const std::uint64_t scale = SectorScale(s);
  PartitionRecord p;
  if (IsExfatBootSector(s)) {
    // The main boot sector where a volume starts, or the first sector of its backup region
    // (12 of its sectors in: only 512-byte sectors put it where the probe looks).
    const bool exfatMain = Fat32AsMain(role);
    if (!exfatMain && (role != ProbeRole::AlignedExfatBackup || ExfatSectorScale(s) != 1 ||
                       c < kExfatRegionSectors)) {
      return std::nullopt;
    }
    p.FileSystem = FS_EXFAT;
    p.SerialNumber = le32(s, kExfatSerial);
    p.TotalSectors = le64(s, kExfatVolumeLength) * ExfatSectorScale(s);
    p.StartSector = exfatMain ? c : c - kExfatRegionSectors;
    p.BackupBootSector = p.StartSector + std::uint64_t{kExfatRegionSectors} * ExfatSectorScale(s);
    return p;
  }
  const std::optional<FatGeometry> fat = ReadFatGeometry(s);
  if (AllowsFat16(role) && fat && fat->FileSystem != FS_FAT32) {
    p.FileSystem = fat->FileSystem;
    p.SerialNumber = le32(s, kFat16Serial);
    p.TotalSectors = (fat->TotalSectors + 1) * scale;
    p.StartSector = c;
    return p;
  }
  const bool asMain = Fat32AsMain(role);
  if ((asMain || Fat32AsBackup(role)) && fat && fat->FileSystem == FS_FAT32) {
    // A backup is probed where formatters put it; a copy that names another place is not one.
    if (!asMain &&
        (c < kFat32BackupOffset || scale != 1 || fat->BackupBootSector != kFat32BackupOffset)) {
      return std::nullopt;
    }
    p.FileSystem = FS_FAT32;
    p.SerialNumber = le32(s, kFat32Serial);
    p.TotalSectors = (fat->TotalSectors + 1) * scale;
    p.StartSector = asMain ? c : c - kFat32BackupOffset;
    p.BackupBootSector =
        asMain ? (fat->BackupBootSector != 0 ? c + fat->BackupBootSector * scale : 0) : c;
    return p;
  }
  if ((NtfsAsMain(role) || NtfsAsBackup(role)) && IsNtfsBootSector(s)) {
    if (NtfsAsBackup(role) && scale != 1) return std::nullopt;
    const std::uint64_t count = le64(s, kNtfsTotalSectors);
    if (count > (~std::uint64_t{0} >> 4) / scale) return std::nullopt;  // a size no disk has
    const std::uint64_t n = count * scale;
    p.FileSystem = FS_NTFS;
    p.SerialNumber = le64(s, kNtfsSerial);
    p.TotalSectors = (count + 1) * scale;
    const bool exact = OnBoundary(role);
    if (NtfsAsMain(role)) {
      if (n > ~std::uint64_t{0} - c - kTrack) return std::nullopt;  // a size no disk has
      p.StartSector = c;
      p.BackupBootSector = exact ? c + n : RaiseToTrack(c + n);
    } else {
      if (n > c) return std::nullopt;  // the volume would begin before the disk
      p.StartSector = exact ? c - n : LowerToTrack(c - n);
      p.BackupBootSector = c;
    }
    return p;
  }
  return std::nullopt;
}

bool IsDuplicateVolume(const PartitionRecord& found, const PartitionRecord& known) {
  if (found == known) return true;
  // Copies of one volume lie over each other; a cloned volume elsewhere on the disk shares
  // serial and size too, and is a volume of its own. The spans use the boot sector's own count
  // (one less than TotalSectors), so a clone right behind its original does not touch it.
  const auto end = [](const PartitionRecord& p) { return p.StartSector + p.TotalSectors - 1; };
  const bool overlap = found.StartSector < end(known) && known.StartSector < end(found);
  return found.FileSystem == known.FileSystem &&
         (found.FileSystem == FS_FAT32 || found.FileSystem == FS_NTFS ||
          found.FileSystem == FS_EXFAT) &&
         found.SerialNumber == known.SerialNumber && found.TotalSectors == known.TotalSectors &&
         overlap;
}

}  // namespace velmora
