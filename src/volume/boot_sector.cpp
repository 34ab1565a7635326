#include "volume/boot_sector.h"

#include <array>

#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

// Field offsets in the boot sector.
constexpr std::size_t kBytesPerSector = 0x0B;     // u16
constexpr std::size_t kSectorsPerCluster = 0x0D;  // u8
constexpr std::size_t kReservedSectors = 0x0E;    // u16
constexpr std::size_t kFatCount = 0x10;           // u8, exactly 2 on the FATs we accept
constexpr std::size_t kRootEntryCount = 0x11;     // u16, exactly 512 on the FAT16 we accept
constexpr std::size_t kTotalSectors16 = 0x13;     // u16
constexpr std::size_t kSectorsPerFat16 = 0x16;    // u16
constexpr std::size_t kTotalSectors32 = 0x20;     // u32
constexpr std::size_t kTotalSectors32High = 0x22; // u16, upper half of the u32 above
constexpr std::size_t kFat16TypeTail = 0x39;      // u32, the tail of "FAT16   "
constexpr std::size_t kSectorsPerFat32 = 0x24;    // u32
constexpr std::size_t kFat32RootCluster = 0x2C;   // u32
constexpr std::size_t kFat32FsInfo = 0x30;        // u16
constexpr std::size_t kFat32Backup = 0x32;        // u16
constexpr std::size_t kNtfsZero = 0x20;           // u32, 0 on NTFS
constexpr std::size_t kNtfsMarker = 0x24;         // u16, 0x0080 on NTFS
constexpr std::size_t kNtfsTotalSectors = 0x28;   // u64
constexpr std::size_t kNtfsMftCluster = 0x30;     // u64
constexpr std::size_t kNtfsMirrorCluster = 0x38;  // u64
constexpr std::size_t kNtfsRecordSize = 0x40;     // s8 clusters per record, or -log2(bytes)
constexpr std::size_t kNtfsIndexSize = 0x44;      // s8
constexpr std::size_t kNtfsSerial = 0x48;         // u64

bool JumpTest(BootSector s) { return s[0] != 0 && s[1] != 0 && s[2] == 0x90; }
bool SmallPower(std::uint8_t v) { return v != 0 && (v == 1 || v % 2 == 0); }
bool UsableU64(std::uint64_t v) { return v != 0 && v != ~std::uint64_t{0}; }

}  // namespace

bool IsFat16BootSector(BootSector s) {
  return JumpTest(s) && le16(s, kTotalSectors32High) != 0 && le32(s, kFat16TypeTail) != 0 &&
         le16(s, kBytesPerSector) % 512 == 0 && s[kFatCount] == 2 &&
         SmallPower(s[kSectorsPerCluster]) && le16(s, kRootEntryCount) == 512 &&
         le16(s, kReservedSectors) != 0;
}

bool IsFat32BootSector(BootSector s) {
  return JumpTest(s) && le16(s, kBytesPerSector) % 512 == 0 && s[kFatCount] == 2 &&
         SmallPower(s[kSectorsPerCluster]) && le32(s, kFat32RootCluster) == 2 &&
         le16(s, kFat32Backup) == 6 && le16(s, kFat32FsInfo) == 1;
}

bool IsNtfsBootSector(BootSector s) {
  return JumpTest(s) && le32(s, kNtfsZero) == 0 && le16(s, kNtfsMarker) == 0x0080 &&
         le16(s, kBytesPerSector) % 2 == 0 && SmallPower(s[kSectorsPerCluster]) &&
         SmallPower(s[kNtfsRecordSize]) && SmallPower(s[kNtfsIndexSize]) &&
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
