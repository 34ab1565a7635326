#include "volume/boot_sector.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "presentation/string_table.h"
#include "volume/exfat_boot.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

bool JumpTest(BootSector s) { return s[0] != 0 && s[1] != 0 && s[2] == 0x90; }
// Counts per cluster and per record pass as 1 or any even byte (0xF6, a record size given as
// -log2 of its bytes, is even too); 0 fails.
bool IsOneOrEven(std::uint8_t v) { return v != 0 && (v == 1 || v % 2 == 0); }
bool UsableU64(std::uint64_t v) { return v != 0 && v != ~std::uint64_t{0}; }

// Every NTFS formatter writes it, and FAT boot sectors of small volumes pass every other NTFS
// test (0 at 0x20, the drive number 0x80 at 0x24).
bool HasNtfsOemId(BootSector s) { return std::memcmp(s.data() + kOemId, "NTFS    ", 8) == 0; }

}  // namespace

std::uint32_t SectorScale(BootSector s) {
  switch (le16(s, kBytesPerSector)) {
    case 0:
    case 512:
      return 1;
    case 1024:
      return 2;
    case 2048:
      return 4;
    case 4096:
      return 8;
    default:
      return 0;
  }
}

bool IsFat16BootSector(BootSector s) {
  return JumpTest(s) && le16(s, kTotalSectors32High) != 0 && le32(s, kFat16TypeTail) != 0 &&
         SectorScale(s) != 0 && s[kFatCount] == 2 && IsOneOrEven(s[kSectorsPerCluster]) &&
         le16(s, kRootEntryCount) == 512 && le16(s, kReservedSectors) != 0;
}

bool IsFat32BootSector(BootSector s) {
  return JumpTest(s) && SectorScale(s) != 0 && s[kFatCount] == 2 &&
         IsOneOrEven(s[kSectorsPerCluster]) && le32(s, kFat32RootCluster) == 2 &&
         le16(s, kFat32Backup) == 6 && le16(s, kFat32FsInfo) == 1;
}

bool IsNtfsBootSector(BootSector s) {
  return JumpTest(s) && HasNtfsOemId(s) && le32(s, kNtfsZero) == 0 &&
         le16(s, kNtfsMarker) == 0x0080 && SectorScale(s) != 0 &&
         IsOneOrEven(s[kSectorsPerCluster]) && IsOneOrEven(s[kNtfsRecordSize]) &&
         IsOneOrEven(s[kNtfsIndexSize]) && UsableU64(le64(s, kNtfsMftCluster)) &&
         UsableU64(le64(s, kNtfsMirrorCluster)) && UsableU64(le64(s, kNtfsTotalSectors));
}

bool ApplyBootSector(PartitionRecord& p, BootSector s) {
  // Counts in the boot sector are in the volume's own sectors; ours are 512 bytes.
  const std::uint64_t scale = SectorScale(s);
  const auto applyFat = [&](std::uint8_t fileSystem, std::uint64_t fatSectors,
                            std::uint64_t totalSectors) {
    const std::uint64_t fat = fatSectors * scale;
    const std::uint64_t perSector = fileSystem == FS_FAT16 ? 256 : 128;
    p.FatEntryCount =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(fat * perSector, 0xFFFFFFFFu));
    p.FileSystem = fileSystem;
    p.FatKind = fileSystem == FS_FAT16 ? 1 : 2;
    p.SectorsPerCluster = static_cast<std::uint32_t>(s[kSectorsPerCluster] * scale);
    p.TotalSectors = totalSectors * scale;
    p.FatStartSector = p.StartSector + le16(s, kReservedSectors) * scale;
    p.Fat2StartSector = p.FatStartSector + fat;
    p.RootDirSector = p.Fat2StartSector + fat;
  };
  if (IsFat16BootSector(s)) {
    const std::uint16_t small = le16(s, kTotalSectors16);
    applyFat(FS_FAT16, le16(s, kSectorsPerFat16), small != 0 ? small : le32(s, kTotalSectors32));
    return true;
  }
  if (IsFat32BootSector(s)) {
    applyFat(FS_FAT32, le32(s, kSectorsPerFat32), le32(s, kTotalSectors32));
    return true;
  }
  if (IsNtfsBootSector(s)) {
    const std::uint64_t total = le64(s, kNtfsTotalSectors);
    if (total > ~std::uint64_t{0} / scale) return false;  // no disk is that large
    p.TotalSectors = total * scale;
    p.MftCluster = le64(s, kNtfsMftCluster);
    p.MftMirrorCluster = le64(s, kNtfsMirrorCluster);
    p.SerialNumber = le64(s, kNtfsSerial);
    p.SectorsPerCluster = static_cast<std::uint32_t>(s[kSectorsPerCluster] * scale);
    p.FileSystem = FS_NTFS;
    const auto c = static_cast<std::int8_t>(s[kNtfsRecordSize]);
    std::uint64_t recordSectors = 0;
    if (c >= 0) {
      recordSectors = std::uint64_t(c) * p.SectorsPerCluster;
    } else if (-c < 32) {
      recordSectors = (std::uint64_t{1} << -c) / kSectorSize;
    }
    // Records are 1 or 4 KiB on every volume we know; a larger claim is a damaged field, and
    // 0 makes PrepareMft refuse the volume.
    p.MftRecordSectors =
        recordSectors <= kMaxMftRecordSectors ? static_cast<std::uint32_t>(recordSectors) : 0;
    return true;
  }
  return false;
}

std::string UnsupportedVolumeReason(BootSector s) {
  if (IsFat16BootSector(s) || IsFat32BootSector(s) || IsNtfsBootSector(s)) return {};
  if (std::memcmp(s.data() + kOemId, "EXFAT   ", 8) == 0) {
    return IsExfatBootSector(s) ? std::string() : LoadString(1400);
  }
  // A FAT boot sector: a jump, a FAT count, and "FAT" in one of the two type fields.
  const bool fat = JumpTest(s) && le16(s, kReservedSectors) != 0 && s[kSectorsPerCluster] != 0 &&
                   (std::memcmp(s.data() + 0x36, "FAT", 3) == 0 ||
                    std::memcmp(s.data() + 0x52, "FAT32", 5) == 0);
  if (!fat) return {};
  if (SectorScale(s) == 0) return FormatString(288, std::to_string(le16(s, kBytesPerSector)));
  if (s[kFatCount] != 2) return FormatString(285, std::to_string(s[kFatCount]));
  const std::uint16_t fat16Sectors = le16(s, kSectorsPerFat16);
  if (fat16Sectors == 0) return LoadString(286);
  // FAT12 or FAT16, told apart as every FAT driver does: by the number of clusters.
  const std::uint64_t small = le16(s, kTotalSectors16);
  const std::uint64_t total = small != 0 ? small : le32(s, kTotalSectors32);
  const std::uint64_t bytes = le16(s, kBytesPerSector) == 0 ? 512 : le16(s, kBytesPerSector);
  const std::uint64_t overhead = le16(s, kReservedSectors) +
                                 std::uint64_t{s[kFatCount]} * fat16Sectors +
                                 (std::uint64_t{le16(s, kRootEntryCount)} * 32 + bytes - 1) / bytes;
  const std::uint64_t clusters = total > overhead ? (total - overhead) / s[kSectorsPerCluster] : 0;
  if (clusters < 4085) return LoadString(282);
  if (le16(s, kTotalSectors32High) == 0) return LoadString(283);
  if (le16(s, kRootEntryCount) != 512)
    return FormatString(284, std::to_string(le16(s, kRootEntryCount)));
  return {};
}

bool RecognizeVolume(VolumeState& volume) {
  PartitionRecord& p = volume.Partition;
  std::array<std::uint8_t, 512> sector{};
  const std::uint64_t backup =
      (p.FileSystem == FS_NTFS || p.FileSystem == FS_FAT32) ? p.BackupBootSector : 0;
  volume.ReadSectors(sector, p.StartSector);
  const BootSector view(sector);
  const auto accepted = [&] {
    return IsFat16BootSector(view) || IsFat32BootSector(view) || IsNtfsBootSector(view);
  };
  if (p.FileSystem == FS_EXFAT || IsExfatBootSector(view)) return RecognizeExfatVolume(volume);
  if (accepted()) return ApplyBootSector(p, view);
  // A volume whose boot sector is gone may still be an exFAT one with its backup region intact.
  if (backup == 0) return RecognizeExfatVolume(volume);
  sector.fill(0);
  volume.ReadSectors(sector, backup);  // absolute: StartSector is not added
  if (accepted()) return ApplyBootSector(p, view);
  // A volume with larger sectors keeps its copy 6 of its own sectors in (FAT32), or in its own
  // last sector (NTFS), which starts before the last 512 bytes of the drive.
  for (const std::uint64_t scale : {2, 4, 8}) {
    const std::uint64_t at = p.FileSystem == FS_FAT32
                                 ? (backup - p.StartSector) * scale + p.StartSector
                                 : backup + 1 - std::min(backup + 1, scale);
    sector.fill(0);
    volume.ReadSectors(sector, at);
    if (accepted() && SectorScale(view) == scale) return ApplyBootSector(p, view);
  }
  return RecognizeExfatVolume(volume);
}

}  // namespace velmora
