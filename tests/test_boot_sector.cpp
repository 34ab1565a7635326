// Boot-sector validators (one-field mutations of valid sectors) and recognition of a volume,
// including the backup copy.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "platform/device.h"
#include "scan/source_session.h"
#include "volume/boot_sector.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

using Sector = std::array<std::uint8_t, 512>;

void Put16(Sector& s, std::size_t off, std::uint16_t v) {
  s[off] = static_cast<std::uint8_t>(v);
  s[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Sector& s, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(Sector& s, std::size_t off, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) s[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Sector Fat16Sector() {
  Sector s{};
  s[0] = 0xEB, s[1] = 0x3C, s[2] = 0x90;
  Put16(s, 0x0B, 512);
  s[0x0D] = 4;          // sectors per cluster
  Put16(s, 0x0E, 4);    // reserved
  s[0x10] = 2;          // FATs
  Put16(s, 0x11, 512);  // root entries
  Put16(s, 0x16, 80);   // sectors per FAT
  Put32(s, 0x20, 81920);
  std::memcpy(&s[0x36], "FAT16   ", 8);
  return s;
}

Sector Fat32Sector() {
  Sector s{};
  s[0] = 0xEB, s[1] = 0x58, s[2] = 0x90;
  Put16(s, 0x0B, 512);
  s[0x0D] = 1;
  Put16(s, 0x0E, 32);
  s[0x10] = 2;
  Put32(s, 0x20, 131072);
  Put32(s, 0x24, 1009);
  Put32(s, 0x2C, 2);
  Put16(s, 0x30, 1);
  Put16(s, 0x32, 6);
  return s;
}

Sector NtfsSector() {
  Sector s{};
  s[0] = 0xEB, s[1] = 0x52, s[2] = 0x90;
  std::memcpy(&s[3], "NTFS    ", 8);
  Put16(s, 0x0B, 512);
  s[0x0D] = 8;
  Put16(s, 0x24, 0x0080);
  Put64(s, 0x28, 65535);
  Put64(s, 0x30, 4);
  Put64(s, 0x38, 8191);
  s[0x40] = 0xF6;
  s[0x44] = 1;
  Put64(s, 0x48, 0x1122334455667788ull);
  return s;
}

struct Mutation {
  const char* what;
  std::function<void(Sector&)> change;
  bool accepted;
};

TEST(BootSector, Fat16OneFieldMutations) {
  const std::vector<Mutation> cases = {
      {"valid", [](Sector&) {}, true},
      {"jump E9 with 0x90 third", [](Sector& s) { s[0] = 0xE9; }, true},
      {"no nop after jump", [](Sector& s) { s[2] = 0x00; }, false},
      {"zero second byte", [](Sector& s) { s[1] = 0; }, false},
      {"fewer than 65536 sectors", [](Sector& s) { Put32(s, 0x20, 65535); }, false},
      {"no type text tail", [](Sector& s) { Put32(s, 0x39, 0); }, false},
      {"bytes per sector 1024", [](Sector& s) { Put16(s, 0x0B, 1024); }, true},
      {"bytes per sector 0", [](Sector& s) { Put16(s, 0x0B, 0); }, true},
      {"bytes per sector 513", [](Sector& s) { Put16(s, 0x0B, 513); }, false},
      {"bytes per sector 1536", [](Sector& s) { Put16(s, 0x0B, 1536); }, false},
      {"one FAT", [](Sector& s) { s[0x10] = 1; }, false},
      {"cluster size 6", [](Sector& s) { s[0x0D] = 6; }, true},
      {"cluster size 128", [](Sector& s) { s[0x0D] = 128; }, true},
      {"cluster size 3", [](Sector& s) { s[0x0D] = 3; }, false},
      {"cluster size 0", [](Sector& s) { s[0x0D] = 0; }, false},
      {"root entries 256", [](Sector& s) { Put16(s, 0x11, 256); }, false},
      {"no reserved sectors", [](Sector& s) { Put16(s, 0x0E, 0); }, false},
  };
  for (const auto& c : cases) {
    Sector s = Fat16Sector();
    c.change(s);
    EXPECT_EQ(IsFat16BootSector(s), c.accepted) << c.what;
  }
}

TEST(BootSector, Fat32OneFieldMutations) {
  const std::vector<Mutation> cases = {
      {"valid", [](Sector&) {}, true},
      {"root cluster 3", [](Sector& s) { Put32(s, 0x2C, 3); }, false},
      {"backup sector 0", [](Sector& s) { Put16(s, 0x32, 0); }, false},
      {"FSInfo 2", [](Sector& s) { Put16(s, 0x30, 2); }, false},
      {"three FATs", [](Sector& s) { s[0x10] = 3; }, false},
      {"cluster size 5", [](Sector& s) { s[0x0D] = 5; }, false},
      {"cluster size 64", [](Sector& s) { s[0x0D] = 64; }, true},
      {"bytes per sector 4096", [](Sector& s) { Put16(s, 0x0B, 4096); }, true},
      {"bad jump", [](Sector& s) { s[0] = 0; }, false},
  };
  for (const auto& c : cases) {
    Sector s = Fat32Sector();
    c.change(s);
    EXPECT_EQ(IsFat32BootSector(s), c.accepted) << c.what;
  }
}

TEST(BootSector, NtfsOneFieldMutations) {
  const std::vector<Mutation> cases = {
      {"valid", [](Sector&) {}, true},
      {"u32 at 0x20 non-zero", [](Sector& s) { Put32(s, 0x20, 1); }, false},
      {"marker not 0x80", [](Sector& s) { Put16(s, 0x24, 0x0081); }, false},
      {"odd bytes per sector", [](Sector& s) { Put16(s, 0x0B, 511); }, false},
      {"bytes per sector 4096", [](Sector& s) { Put16(s, 0x0B, 4096); }, true},
      {"bytes per sector 8192", [](Sector& s) { Put16(s, 0x0B, 8192); }, false},
      // Small FAT boot sectors pass every other test: 0 at 0x20, drive number 0x80 at 0x24.
      {"OEM id of a FAT formatter", [](Sector& s) { std::memcpy(&s[3], "mkfs.fat", 8); }, false},
      {"record size 3 clusters", [](Sector& s) { s[0x40] = 3; }, false},
      {"record size 1 cluster", [](Sector& s) { s[0x40] = 1; }, true},
      {"index size 0", [](Sector& s) { s[0x44] = 0; }, false},
      {"$MFT cluster 0", [](Sector& s) { Put64(s, 0x30, 0); }, false},
      {"$MFTMirr all ones", [](Sector& s) { Put64(s, 0x38, ~0ull); }, false},
      {"total sectors 0", [](Sector& s) { Put64(s, 0x28, 0); }, false},
  };
  for (const auto& c : cases) {
    Sector s = NtfsSector();
    c.change(s);
    EXPECT_EQ(IsNtfsBootSector(s), c.accepted) << c.what;
  }
}

class Recognition : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  // A device of `sectors` sectors with the given sectors placed.
  void Open(std::uint64_t sectors, const std::vector<std::pair<std::uint64_t, Sector>>& at) {
    std::vector<std::uint8_t> bytes(sectors * 512, 0);
    for (const auto& [sector, content] : at)
      std::copy(content.begin(), content.end(), bytes.begin() + sector * 512);
    CloseVolume(recovery);
    recovery.VolumeContext.OpenVolumeOn(std::make_unique<MemoryDevice>(std::move(bytes)));
  }
};

TEST_F(Recognition, Fat16Geometry) {
  Open(8, {{0, Fat16Sector()}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT", 8 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  const PartitionRecord& p = recovery.VolumeContext.Partition;
  EXPECT_EQ(p.FileSystem, FS_FAT16);
  EXPECT_EQ(p.FatKind, 1);
  EXPECT_EQ(p.FatEntryCount, 80u * 256);
  EXPECT_EQ(p.TotalSectors, 81920u);
  EXPECT_EQ(p.FatStartSector, 4u);
  EXPECT_EQ(p.Fat2StartSector, 84u);
  EXPECT_EQ(p.RootDirSector, 164u);
}

// Boot-sector counts are in the volume's own sectors; positions are kept in 512-byte sectors.
TEST_F(Recognition, LargerSectorsScaleEveryCountAndPosition) {
  Sector fat32 = Fat32Sector();
  Put16(fat32, 0x0B, 4096);
  Open(8, {{0, fat32}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT32", 8 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  const PartitionRecord& p = recovery.VolumeContext.Partition;
  EXPECT_EQ(p.SectorsPerCluster, 8u);
  EXPECT_EQ(p.TotalSectors, 131072u * 8);
  EXPECT_EQ(p.FatStartSector, 32u * 8);
  EXPECT_EQ(p.RootDirSector, (32u + 2 * 1009) * 8);
  EXPECT_EQ(p.FatEntryCount, 1009u * 8 * 128);

  // 128 sectors of 4096 bytes a cluster: 1024 of ours, too many for a byte.
  Sector ntfs = NtfsSector();
  Put16(ntfs, 0x0B, 4096);
  ntfs[0x0D] = 128;
  ntfs[0x40] = 0xF4;  // 4096-byte records
  Open(8, {{0, ntfs}});
  recovery.VolumeContext.PrimeLogicalDrive("NTFS", 8 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  EXPECT_EQ(recovery.VolumeContext.Partition.SectorsPerCluster, 1024u);
  EXPECT_EQ(recovery.VolumeContext.Partition.MftRecordSectors, 8u);
  EXPECT_EQ(recovery.VolumeContext.Partition.TotalSectors, 65535u * 8);
}

TEST_F(Recognition, Fat16IsTriedBeforeFat32) {
  Sector both = Fat16Sector();
  Put32(both, 0x2C, 2);
  Put16(both, 0x30, 1);
  Put16(both, 0x32, 6);
  ASSERT_TRUE(IsFat32BootSector(both));
  Open(8, {{0, both}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT32", 8 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_FAT16);
}

TEST_F(Recognition, NtfsRecordSizeRule) {
  struct Case {
    std::uint8_t recordField, sectorsPerCluster, expected;
  };
  for (const Case c : {Case{0xF6, 8, 2}, Case{1, 8, 8}, Case{0xF4, 1, 8}, Case{2, 1, 2}}) {
    Sector s = NtfsSector();
    s[0x40] = c.recordField;
    s[0x0D] = c.sectorsPerCluster;
    Open(4, {{0, s}});
    recovery.VolumeContext.PrimeLogicalDrive("NTFS", 4 * 512);
    ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
    EXPECT_EQ(recovery.VolumeContext.Partition.MftRecordSectors, c.expected) << int(c.recordField);
    EXPECT_EQ(recovery.VolumeContext.Partition.SerialNumber, 0x1122334455667788ull);
  }
}

TEST_F(Recognition, BackupCopyIsUsedWhenThePrimaryIsGone) {
  // FAT32 keeps its copy at sector 6; NTFS in the last sector of the partition.
  Open(16, {{6, Fat32Sector()}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT32", 16 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_FAT32);
  EXPECT_EQ(recovery.VolumeContext.Partition.RootDirSector, 32u + 2 * 1009);

  Open(16, {{15, NtfsSector()}});
  recovery.VolumeContext.PrimeLogicalDrive("NTFS", 16 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_NTFS);
  EXPECT_EQ(recovery.VolumeContext.Partition.MftCluster, 4u);
}

TEST_F(Recognition, BackupCopyOfAVolumeWithLargerSectors) {
  // FAT32 with 4096-byte sectors: its copy is 6 of those in, at 48 of ours.
  Sector fat32 = Fat32Sector();
  Put16(fat32, 0x0B, 4096);
  Open(64, {{48, fat32}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT32", 64 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_FAT32);
  EXPECT_EQ(recovery.VolumeContext.Partition.SectorsPerCluster, 8u);

  // NTFS with 4096-byte sectors: its copy starts the last 4096 bytes of the partition.
  Sector ntfs = NtfsSector();
  Put16(ntfs, 0x0B, 4096);
  Open(64, {{56, ntfs}});
  recovery.VolumeContext.PrimeLogicalDrive("NTFS", 64 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_NTFS);

  // A 512-byte copy where a 4096-byte one would be is not taken for one.
  Open(64, {{56, NtfsSector()}});
  recovery.VolumeContext.PrimeLogicalDrive("NTFS", 64 * 512);
  EXPECT_FALSE(RecognizeVolume(recovery.VolumeContext));
}

TEST_F(Recognition, FatDriveGetsNoBackupAttempt) {
  Open(16, {{6, Fat32Sector()}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT", 16 * 512);
  EXPECT_FALSE(RecognizeVolume(recovery.VolumeContext));
}

TEST_F(Recognition, UnrecognisedAndClosedVolumes) {
  Open(16, {});
  recovery.VolumeContext.PrimeLogicalDrive("NTFS", 16 * 512);
  EXPECT_FALSE(PrepareVolume(recovery));
  CloseVolume(recovery);
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_NONE);
  EXPECT_EQ(recovery.VolumeContext.DeviceHandle, nullptr);
  Sector sector{};
  EXPECT_FALSE(recovery.VolumeContext.ReadSectors(sector, 0));
}

}  // namespace
}  // namespace velmora
