#include "volume/boot_sector.h"

#include <array>

#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

bool JumpTest(BootSector s) { return s[0] != 0 && s[1] != 0 && s[2] == 0x90; }
// Counts per cluster and per record pass as 1 or any even byte (0xF6, a record size given as
// -log2 of its bytes, is even too); 0 fails.
bool IsOneOrEven(std::uint8_t v) { return v != 0 && (v == 1 || v % 2 == 0); }
bool UsableU64(std::uint64_t v) { return v != 0 && v != ~std::uint64_t{0}; }

}  // namespace

bool IsFat16BootSector(BootSector s) {
  return JumpTest(s) && le16(s, kTotalSectors32High) != 0 && le32(s, kFat16TypeTail) != 0 &&
         le16(s, kBytesPerSector) % 512 == 0 && s[kFatCount] == 2 &&
         IsOneOrEven(s[kSectorsPerCluster]) && le16(s, kRootEntryCount) == 512 &&
         le16(s, kReservedSectors) != 0;
}

bool IsFat32BootSector(BootSector s) {
  return JumpTest(s) && le16(s, kBytesPerSector) % 512 == 0 && s[kFatCount] == 2 &&
         IsOneOrEven(s[kSectorsPerCluster]) && le32(s, kFat32RootCluster) == 2 &&
         le16(s, kFat32Backup) == 6 && le16(s, kFat32FsInfo) == 1;
}

bool IsNtfsBootSector(BootSector s) {
  return JumpTest(s) && le32(s, kNtfsZero) == 0 && le16(s, kNtfsMarker) == 0x0080 &&
         le16(s, kBytesPerSector) % 2 == 0 && IsOneOrEven(s[kSectorsPerCluster]) &&
         IsOneOrEven(s[kNtfsRecordSize]) && IsOneOrEven(s[kNtfsIndexSize]) &&
         UsableU64(le64(s, kNtfsMftCluster)) && UsableU64(le64(s, kNtfsMirrorCluster)) &&
         UsableU64(le64(s, kNtfsTotalSectors));
}

bool ApplyBootSector(BootSector s) {
  PartitionRecord& p = VolumeContext.Partition;
  if (IsFat16BootSector(s)) {
    const std::uint64_t fat = le16(s, kSectorsPerFat16);
    p.FatEntryCount = static_cast<std::uint32_t>(fat * 256);
    p.FileSystem = FS_FAT16;
    p.FatKind = 1;
    p.SectorsPerCluster = s[kSectorsPerCluster];
    const std::uint16_t small = le16(s, kTotalSectors16);
    p.TotalSectors = small != 0 ? small : le32(s, kTotalSectors32);
    p.FatStartSector = p.StartSector + le16(s, kReservedSectors);
    p.Fat2StartSector = p.FatStartSector + fat;
    p.RootDirSector = p.Fat2StartSector + fat;
    return true;
  }
  if (IsFat32BootSector(s)) {
    const std::uint64_t fat = le32(s, kSectorsPerFat32);
    p.FatEntryCount = static_cast<std::uint32_t>(fat * 128);
    p.FileSystem = FS_FAT32;
    p.FatKind = 2;
    p.SectorsPerCluster = s[kSectorsPerCluster];
    p.TotalSectors = le32(s, kTotalSectors32);
    p.FatStartSector = p.StartSector + le16(s, kReservedSectors);
    p.Fat2StartSector = p.FatStartSector + fat;
    p.RootDirSector = p.Fat2StartSector + fat;
    return true;
  }
  if (IsNtfsBootSector(s)) {
    p.TotalSectors = le64(s, kNtfsTotalSectors);
    p.MftCluster = le64(s, kNtfsMftCluster);
    p.MftMirrorCluster = le64(s, kNtfsMirrorCluster);
    p.SerialNumber = le64(s, kNtfsSerial);
    p.SectorsPerCluster = s[kSectorsPerCluster];
    p.FileSystem = FS_NTFS;
    const auto c = static_cast<std::int8_t>(s[kNtfsRecordSize]);
    if (c >= 0) {
      p.MftRecordSectors = static_cast<std::uint8_t>(c * p.SectorsPerCluster);
    } else {
      const int shift = -c;
      p.MftRecordSectors =
          shift < 32 ? static_cast<std::uint8_t>((std::uint64_t{1} << shift) / 512) : 0;
    }
    return true;
  }
  return false;
}

bool RecognizeVolume() {
  PartitionRecord& p = VolumeContext.Partition;
  std::array<std::uint8_t, 512> sector{};
  const std::uint64_t backup =
      (p.FileSystem == FS_NTFS || p.FileSystem == FS_FAT32) ? p.BackupBootSector : 0;
  ReadSectors(sector, p.StartSector);
  const BootSector view(sector);
  if (!IsFat16BootSector(view) && !IsFat32BootSector(view) && !IsNtfsBootSector(view) &&
      backup != 0) {
    sector.fill(0);
    ReadSectors(sector, backup);  // absolute: StartSector is not added
  }
  return ApplyBootSector(view);
}

}  // namespace velmora
