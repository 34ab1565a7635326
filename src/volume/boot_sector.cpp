#include "volume/boot_sector.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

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

namespace {

// Microsoft's bounds: a FAT12 has fewer clusters than this, a FAT16 fewer than the next.
constexpr std::uint64_t kFat12Clusters = 4085;
constexpr std::uint64_t kFat16Clusters = 65525;
// The highest cluster number a FAT32 entry may give a cluster (28 bits, below the marks).
constexpr std::uint64_t kFat32MaxCluster = 0x0FFFFFF5;

bool ValidMedia(std::uint8_t media) { return media == 0xF0 || media >= 0xF8; }

// Every FAT formatter writes the type at one of these places; only a sector carrying one is
// told why it is not read.
bool CarriesFatLabel(BootSector s) {
  return JumpTest(s) && (std::memcmp(s.data() + 0x36, "FAT", 3) == 0 ||
                         std::memcmp(s.data() + 0x52, "FAT32", 5) == 0);
}

std::string Number(std::uint64_t v) { return std::to_string(v); }

}  // namespace

std::optional<FatGeometry> ReadFatGeometry(BootSector s, TableText* reason) {
  if (reason) *reason = TableText();
  const bool labelled = CarriesFatLabel(s);
  const auto refuse = [&](TableText text) -> std::optional<FatGeometry> {
    if (reason && labelled) *reason = std::move(text);
    return std::nullopt;
  };
  if (!JumpTest(s) || HasNtfsOemId(s) || std::memcmp(s.data() + kOemId, "EXFAT   ", 8) == 0) {
    return std::nullopt;
  }
  FatGeometry g;
  if (SectorScale(s) == 0) return refuse(TableText(288, {Number(le16(s, kBytesPerSector))}));
  g.BytesPerSector = le16(s, kBytesPerSector) == 0 ? 512 : le16(s, kBytesPerSector);
  g.SectorsPerCluster = s[kSectorsPerCluster];
  if (!IsOneOrEven(s[kSectorsPerCluster]))
    return refuse(TableText(1420, {Number(g.SectorsPerCluster)}));
  g.ReservedSectors = le16(s, kReservedSectors);
  if (g.ReservedSectors == 0) return refuse(TableText(1421));
  g.FatCount = s[kFatCount];
  if (g.FatCount == 0) return refuse(TableText(1422));
  if (!ValidMedia(s[kMediaByte])) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string media = {kHex[s[kMediaByte] >> 4], kHex[s[kMediaByte] & 0xF]};
    return refuse(TableText(1423, {media}));
  }
  // A FAT16-sized FAT field of 0 is what makes the layout FAT32's.
  const bool fat32Layout = le16(s, kSectorsPerFat16) == 0;
  g.FatSectors = fat32Layout ? le32(s, kSectorsPerFat32) : le16(s, kSectorsPerFat16);
  if (g.FatSectors == 0) return refuse(TableText(1424));
  const std::uint64_t rootEntries = le16(s, kRootEntryCount);
  if (fat32Layout && rootEntries != 0) return refuse(TableText(1425, {Number(rootEntries)}));
  if (!fat32Layout && rootEntries == 0) return refuse(TableText(1426));
  g.RootDirSectors = (rootEntries * 32 + g.BytesPerSector - 1) / g.BytesPerSector;
  const std::uint16_t small = le16(s, kTotalSectors16);
  g.TotalSectors = small != 0 ? small : le32(s, kTotalSectors32);
  g.DataStartSector = g.ReservedSectors + g.FatCount * g.FatSectors + g.RootDirSectors;
  g.Clusters = g.TotalSectors > g.DataStartSector
                   ? (g.TotalSectors - g.DataStartSector) / g.SectorsPerCluster
                   : 0;
  if (g.Clusters == 0) {
    return refuse(TableText(1427, {Number(g.DataStartSector), Number(g.TotalSectors)}));
  }
  if (fat32Layout) {
    // Windows and Linux read a FAT32 layout as FAT32 whatever its count; nothing else fits it.
    g.FileSystem = FS_FAT32;
  } else if (g.Clusters < kFat12Clusters) {
    g.FileSystem = FS_FAT12;
  } else if (g.Clusters < kFat16Clusters) {
    g.FileSystem = FS_FAT16;
  } else {
    return refuse(TableText(1428, {Number(g.Clusters)}));
  }
  const std::uint64_t bits = g.FileSystem == FS_FAT12 ? 12 : g.FileSystem == FS_FAT16 ? 16 : 32;
  const std::uint64_t entries = g.FatSectors * g.BytesPerSector * 8 / bits;
  if (entries < g.Clusters + 2 || (g.FileSystem == FS_FAT32 && g.Clusters + 1 > kFat32MaxCluster)) {
    return refuse(TableText(1429, {Number(bits), Number(g.Clusters), Number(g.FatSectors)}));
  }
  if (g.FileSystem == FS_FAT32) {
    g.RootCluster = le32(s, kFat32RootCluster);
    if (g.RootCluster < 2 || g.RootCluster > g.Clusters + 1) {
      return refuse(TableText(1430, {Number(g.RootCluster), Number(g.Clusters)}));
    }
    // 0 and 0xFFFF say there is none; a copy must lie in the reserved area before the FAT.
    const std::uint16_t backup = le16(s, kFat32Backup);
    if (backup != 0 && backup < g.ReservedSectors) g.BackupBootSector = backup;
    const std::uint16_t flags = le16(s, kFat32Flags);
    if ((flags & 0x80) != 0) {
      g.Mirrored = false;
      g.ActiveFat = flags & 0x0F;
      if (g.ActiveFat >= g.FatCount) {
        return refuse(TableText(1432, {Number(g.ActiveFat + 1), Number(g.FatCount)}));
      }
    }
  }
  return g;
}

bool IsFatBootSector(BootSector s) { return ReadFatGeometry(s).has_value(); }

bool IsFat12BootSector(BootSector s) {
  const auto g = ReadFatGeometry(s);
  return g && g->FileSystem == FS_FAT12;
}

bool IsFat16BootSector(BootSector s) {
  const auto g = ReadFatGeometry(s);
  return g && g->FileSystem == FS_FAT16;
}

bool IsFat32BootSector(BootSector s) {
  const auto g = ReadFatGeometry(s);
  return g && g->FileSystem == FS_FAT32;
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
  if (const auto g = ReadFatGeometry(s)) {
    const std::uint64_t fat = g->FatSectors * scale;
    const std::uint64_t bits = g->FileSystem == FS_FAT12 ? 12 : g->FileSystem == FS_FAT16 ? 16 : 32;
    p.FatEntryCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(fat * kSectorSize * 8 / bits, 0xFFFFFFFFu));
    p.FileSystem = g->FileSystem;
    p.FatKind = g->FileSystem == FS_FAT32 ? 2 : 1;
    p.RootCluster = g->FileSystem == FS_FAT32 ? g->RootCluster : 0;
    p.SectorsPerCluster = static_cast<std::uint32_t>(g->SectorsPerCluster * scale);
    p.TotalSectors = g->TotalSectors * scale;
    p.FatSectors = fat;
    const std::uint64_t firstFat = p.StartSector + g->ReservedSectors * scale;
    // A FAT32 that keeps one copy current is read from that copy alone; otherwise the second
    // copy stands in where the first fails.
    if (g->Mirrored) {
      p.FatStartSector = firstFat;
      p.Fat2StartSector = g->FatCount >= 2 ? firstFat + fat : 0;
    } else {
      p.FatStartSector = firstFat + g->ActiveFat * fat;
      p.Fat2StartSector = 0;
    }
    p.RootDirSector = firstFat + g->FatCount * fat;
    p.RootDirSectors = g->RootDirSectors * scale;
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

TableText UnsupportedVolumeReason(BootSector s) {
  if (IsNtfsBootSector(s)) return {};
  if (std::memcmp(s.data() + kOemId, "EXFAT   ", 8) == 0) {
    return IsExfatBootSector(s) ? TableText() : TableText(1400);
  }
  TableText reason;
  ReadFatGeometry(s, &reason);
  return reason;
}

namespace {

// How far into a FAT32 volume a backup boot sector is looked for, in the volume's own sectors,
// when the main one is gone and the usual place holds none: formatters put it at 6, some
// elsewhere in the reserved area (mkfs.vfat -b), whose 32 sectors are the usual size.
constexpr std::uint64_t kFat32BackupSearch = 63;

}  // namespace

bool RecognizeVolume(VolumeState& volume) {
  PartitionRecord& p = volume.Partition;
  std::array<std::uint8_t, 512> sector{};
  const std::uint64_t backup =
      (p.FileSystem == FS_NTFS || p.FileSystem == FS_FAT32) ? p.BackupBootSector : 0;
  volume.ReadSectors(sector, p.StartSector);
  const BootSector view(sector);
  const auto accepted = [&] { return IsFatBootSector(view) || IsNtfsBootSector(view); };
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
  if (p.FileSystem != FS_FAT32) return RecognizeExfatVolume(volume);
  // A FAT32 copy elsewhere in the reserved area: one whose own field names the place it is at.
  std::vector<std::uint8_t> head((kFat32BackupSearch + 1) * 8 * kSectorSize, 0);
  volume.ReadSectorsByUnit(head, p.StartSector, 1);
  for (const std::uint64_t scale : {1, 2, 4, 8}) {
    for (std::uint64_t k = 1; k <= kFat32BackupSearch; ++k) {
      const BootSector copy(
          std::span<const std::uint8_t>(head).subspan(k * scale * kSectorSize).first<512>());
      if (SectorScale(copy) != scale || le16(copy, kFat32Backup) != k) continue;
      if (!IsFat32BootSector(copy)) continue;
      std::copy(copy.begin(), copy.end(), sector.begin());
      return ApplyBootSector(p, view);
    }
  }
  return RecognizeExfatVolume(volume);
}

}  // namespace velmora
