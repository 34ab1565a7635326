// Boot-sector validators (one-field mutations of valid sectors) and recognition of a volume,
// including the backup copy.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/device.h"
#include "presentation/string_table.h"
#include "scan/source_session.h"
#include "volume/boot_sector.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

using Sector = std::array<std::uint8_t, 512>;

// The Put helpers write little-endian, the byte order of boot sectors on disk: 512 at 0x0B becomes
// 00 02. They check no bounds, so `off` plus the width must stay within 512.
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

// The areas take 4 reserved + 2 * 80 FAT + 32 root sectors (512 entries of 32 bytes) = 196, which
// leaves (81,920 - 196) / 4 = 20,431 clusters. That count makes it a FAT16, and the FAT's 80 * 256
// = 20,480 entries cover it along with the two reserved ones. The tables below depend on these
// numbers, so a change here moves their limits.
Sector Fat16Sector() {
  Sector s{};
  s[0] = 0xEB, s[1] = 0x3C, s[2] = 0x90;
  Put16(s, 0x0B, 512);
  s[0x0D] = 4;          // sectors per cluster
  Put16(s, 0x0E, 4);    // reserved
  s[0x10] = 2;          // FATs
  Put16(s, 0x11, 512);  // root entries
  s[0x15] = 0xF8;       // media
  Put16(s, 0x16, 80);   // sectors per FAT
  Put32(s, 0x20, 81920);
  std::memcpy(&s[0x36], "FAT16   ", 8);
  return s;
}

// A FAT32 layout has zero for the root entries at 0x11 and for the 16-bit FAT size at 0x16; its
// FAT size is at 0x24 instead. 32 + 2 * 1,009 = 2,050 sectors of areas leave 129,022 clusters of
// one sector, within the 1,009 * 128 = 129,152 entries of a FAT.
Sector Fat32Sector() {
  Sector s{};
  s[0] = 0xEB, s[1] = 0x58, s[2] = 0x90;
  Put16(s, 0x0B, 512);
  s[0x0D] = 1;
  Put16(s, 0x0E, 32);
  s[0x10] = 2;
  s[0x15] = 0xF8;
  Put32(s, 0x20, 131072);
  Put32(s, 0x24, 1009);
  Put32(s, 0x2C, 2);
  Put16(s, 0x30, 1);
  Put16(s, 0x32, 6);
  std::memcpy(&s[0x52], "FAT32   ", 8);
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
  // A negative size byte is a power of two in bytes: 0xF6 is -10, so records are 2^10 = 1,024
  // bytes. A positive one counts clusters, as the index size at 0x44 does.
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

// The type a FAT boot sector is read as, or why it is refused: string `reason`, whose text up
// to its first argument the refusal starts with.
struct FatCase {
  const char* what;
  std::function<void(Sector&)> change;
  std::uint8_t type;  // FS_NONE: refused
  int reason;         // 0: no reason given
};

// Runs each case on a fresh sector from `make`, so changes don't add up. The geometry reader, the
// three type predicates and UnsupportedVolumeReason must all agree: the predicate of the expected
// type alone is true, and none is for FS_NONE.
void CheckFatCases(Sector (*make)(), const std::vector<FatCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sector s = make();
    c.change(s);
    TableText reason;
    const std::optional<FatGeometry> g = ReadFatGeometry(s, &reason);
    EXPECT_EQ(g ? g->FileSystem : FS_NONE, c.type);
    EXPECT_EQ(IsFat12BootSector(s), c.type == FS_FAT12);
    EXPECT_EQ(IsFat16BootSector(s), c.type == FS_FAT16);
    EXPECT_EQ(IsFat32BootSector(s), c.type == FS_FAT32);
    EXPECT_EQ(UnsupportedVolumeReason(s), reason);
    // 0 covers both accepted sectors and those refused without a word, such as one with a bad
    // jump; both must leave the text empty.
    if (c.reason == 0) {
      EXPECT_TRUE(reason.empty()) << reason;
    } else {
      // An assertion, since Parts()[0] needs an element; its failure leaves the function and skips
      // the remaining cases.
      ASSERT_EQ(reason.Parts().size(), 1u) << reason;
      EXPECT_EQ(reason.Parts()[0].Id, c.reason) << reason;
    }
  }
}

// The outcomes follow from the 196 sectors of areas in Fat16Sector. A volume of 150 sectors ends
// inside them, and one of 199 leaves 3, less than a cluster of 4. A FAT of 10 sectors has 2,560
// entries for over 20,000 clusters. One sector a cluster gives 81,724 clusters, beyond what a
// FAT16 can number.
TEST(BootSector, Fat16OneFieldMutations) {
  CheckFatCases(
      Fat16Sector,
      {
          {"valid", [](Sector&) {}, FS_FAT16, 0},
          {"jump E9 with 0x90 third", [](Sector& s) { s[0] = 0xE9; }, FS_FAT16, 0},
          {"no nop after jump", [](Sector& s) { s[2] = 0x00; }, FS_NONE, 0},
          {"zero second byte", [](Sector& s) { s[1] = 0; }, FS_NONE, 0},
          {"fewer than 65,536 sectors, in the 16-bit count",
           [](Sector& s) {
             Put16(s, 0x13, 40000);
             Put32(s, 0x20, 0);
           },
           FS_FAT16, 0},
          {"no type label", [](Sector& s) { std::memset(&s[0x36], ' ', 8); }, FS_FAT16, 0},
          {"a FAT12 label on a FAT16 count", [](Sector& s) { std::memcpy(&s[0x36], "FAT12", 5); },
           FS_FAT16, 0},
          {"bytes per sector 1024", [](Sector& s) { Put16(s, 0x0B, 1024); }, FS_FAT16, 0},
          {"bytes per sector 0", [](Sector& s) { Put16(s, 0x0B, 0); }, FS_FAT16, 0},
          {"bytes per sector 513", [](Sector& s) { Put16(s, 0x0B, 513); }, FS_NONE, 288},
          {"bytes per sector 1536", [](Sector& s) { Put16(s, 0x0B, 1536); }, FS_NONE, 288},
          {"one FAT", [](Sector& s) { s[0x10] = 1; }, FS_FAT16, 0},
          {"three FATs", [](Sector& s) { s[0x10] = 3; }, FS_FAT16, 0},
          {"no FAT", [](Sector& s) { s[0x10] = 0; }, FS_NONE, 1422},
          {"cluster size 6", [](Sector& s) { s[0x0D] = 6; }, FS_FAT16, 0},
          {"cluster size 128: 638 clusters make a FAT12", [](Sector& s) { s[0x0D] = 128; },
           FS_FAT12, 0},
          {"cluster size 3", [](Sector& s) { s[0x0D] = 3; }, FS_NONE, 1420},
          {"cluster size 0", [](Sector& s) { s[0x0D] = 0; }, FS_NONE, 1420},
          {"root entries 256", [](Sector& s) { Put16(s, 0x11, 256); }, FS_FAT16, 0},
          {"root entries 1000, not a whole sector", [](Sector& s) { Put16(s, 0x11, 1000); },
           FS_FAT16, 0},
          {"root entries 0", [](Sector& s) { Put16(s, 0x11, 0); }, FS_NONE, 1426},
          {"no reserved sectors", [](Sector& s) { Put16(s, 0x0E, 0); }, FS_NONE, 1421},
          {"media 0x00", [](Sector& s) { s[0x15] = 0; }, FS_NONE, 1423},
          {"media 0xF0", [](Sector& s) { s[0x15] = 0xF0; }, FS_FAT16, 0},
          {"areas past the volume's end", [](Sector& s) { Put32(s, 0x20, 150); }, FS_NONE, 1427},
          {"no cluster after the areas", [](Sector& s) { Put32(s, 0x20, 199); }, FS_NONE, 1427},
          {"a FAT too small for the clusters", [](Sector& s) { Put16(s, 0x16, 10); }, FS_NONE,
           1429},
          {"a FAT32 count in a FAT16 layout", [](Sector& s) { s[0x0D] = 1; }, FS_NONE, 1428},
      });
}

// The cluster count sets FAT12 apart from FAT16, with the limit between 4,084 and 4,085; a label
// that says otherwise changes nothing. The floppy has 1 + 2 * 9 + 14 = 33 sectors of areas, so
// 2,880 - 33 = 2,847 clusters, and its FAT holds 9 * 512 * 2 / 3 = 3,072 entries of 12 bits.
TEST(BootSector, Fat12ByItsClusterCount) {
  const auto fat12 = [] {
    Sector s = Fat16Sector();  // a 1.44 MB floppy, as mkfs.vfat -F 12 makes it
    s[0x0D] = 1;
    Put16(s, 0x0E, 1);
    Put16(s, 0x11, 224);
    Put16(s, 0x13, 2880);
    s[0x15] = 0xF0;
    Put16(s, 0x16, 9);
    Put32(s, 0x20, 0);
    std::memcpy(&s[0x36], "FAT12   ", 8);
    return s;
  };
  // The unary plus turns the captureless lambda into the plain function pointer that `make` is.
  CheckFatCases(+fat12, {
                            {"valid", [](Sector&) {}, FS_FAT12, 0},
                            {"a FAT16 label on a FAT12 count",
                             [](Sector& s) { std::memcpy(&s[0x36], "FAT16", 5); }, FS_FAT12, 0},
                            {"4,084 clusters, the most a FAT12 has",
                             [](Sector& s) {
                               // 4,084 clusters and the 2 reserved entries need 4,086 * 1.5 =
                               // 6,129 bytes, so 12 sectors a FAT. The total is then built up as
                               // reserved + FATs + root + clusters.
                               Put16(s, 0x16, 12);
                               Put16(s, 0x13, 1 + 24 + 14 + 4084);
                             },
                             FS_FAT12, 0},
                            {"4,085 clusters, too many for its FAT of 9 sectors",
                             [](Sector& s) { Put16(s, 0x13, 1 + 18 + 14 + 4085); }, FS_NONE, 1429},
                            {"4,085 clusters with a FAT16-sized FAT",
                             [](Sector& s) {
                               // At 4,085 clusters the entries are 16 bits wide: 4,087 * 2 = 8,174
                               // bytes take 16 sectors, while the 9 of the case before hold just
                               // 2,304 entries.
                               Put16(s, 0x16, 16);
                               Put16(s, 0x13, 1 + 32 + 14 + 4085);
                             },
                             FS_FAT16, 0},
                            {"a FAT of 2 sectors for 2,847 clusters",
                             [](Sector& s) { Put16(s, 0x16, 2); }, FS_NONE, 1429},
                        });
}

// With 2,050 sectors of areas, a volume of 2,000 ends inside them; a FAT of 900 sectors has
// 115,200 entries for some 129,000 clusters. At 0x28, bit 7 says that one FAT alone is kept
// current and the low bits say which, counted from 0: 0x81 is the second, 0x82 a third that a
// volume with two FATs doesn't have.
TEST(BootSector, Fat32OneFieldMutations) {
  CheckFatCases(
      Fat32Sector,
      {
          {"valid", [](Sector&) {}, FS_FAT32, 0},
          {"root cluster 3", [](Sector& s) { Put32(s, 0x2C, 3); }, FS_FAT32, 0},
          {"root cluster 0", [](Sector& s) { Put32(s, 0x2C, 0); }, FS_NONE, 1430},
          {"root cluster past the clusters", [](Sector& s) { Put32(s, 0x2C, 200000); }, FS_NONE,
           1430},
          {"no backup sector", [](Sector& s) { Put16(s, 0x32, 0); }, FS_FAT32, 0},
          {"backup sector 12", [](Sector& s) { Put16(s, 0x32, 12); }, FS_FAT32, 0},
          {"FSInfo 2", [](Sector& s) { Put16(s, 0x30, 2); }, FS_FAT32, 0},
          {"three FATs", [](Sector& s) { s[0x10] = 3; }, FS_FAT32, 0},
          {"cluster size 5", [](Sector& s) { s[0x0D] = 5; }, FS_NONE, 1420},
          // 2,016 clusters: Windows and Linux read a FAT32 layout as FAT32 whatever its count.
          {"cluster size 64", [](Sector& s) { s[0x0D] = 64; }, FS_FAT32, 0},
          {"bytes per sector 4096", [](Sector& s) { Put16(s, 0x0B, 4096); }, FS_FAT32, 0},
          {"bad jump", [](Sector& s) { s[0] = 0; }, FS_NONE, 0},
          {"root entries in a FAT32 layout", [](Sector& s) { Put16(s, 0x11, 512); }, FS_NONE, 1425},
          {"a FAT of 0 sectors", [](Sector& s) { Put32(s, 0x24, 0); }, FS_NONE, 1424},
          {"a FAT too small for the clusters", [](Sector& s) { Put32(s, 0x24, 900); }, FS_NONE,
           1429},
          {"areas past the volume's end", [](Sector& s) { Put32(s, 0x20, 2000); }, FS_NONE, 1427},
          {"only the second FAT kept current", [](Sector& s) { Put16(s, 0x28, 0x81); }, FS_FAT32,
           0},
          {"only a third FAT of two kept current", [](Sector& s) { Put16(s, 0x28, 0x82); }, FS_NONE,
           1432},
      });
}

// Each refusal can be pinned on the one field its case changes. The limit for bytes per sector
// lies between 4,096, accepted, and 8,192. A record of 3 clusters would be 12,288 bytes, no power
// of two, while 1 cluster is 4,096.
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

// Puts boot sectors on an in-memory device and has them recognised. A round goes Open, then
// PrimeLogicalDrive with a file-system name and a size in bytes, then RecognizeVolume. The name
// matters when sector 0 is no boot sector: under "FAT" a FAT32 copy that "FAT32" would find is
// left alone.
class Recognition : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  // A device of `sectors` sectors with the given sectors placed.
  void Open(std::uint64_t sectors, const std::vector<std::pair<std::uint64_t, Sector>>& at) {
    // Sectors not placed are zeros, so leaving out sector 0 stands for a lost boot sector. Placed
    // ones must be numbered below `sectors` to fit the buffer.
    std::vector<std::uint8_t> bytes(sectors * 512, 0);
    for (const auto& [sector, content] : at)
      std::copy(content.begin(), content.end(), bytes.begin() + sector * 512);
    // A test may call Open several times on one `recovery`; closing first clears the previous
    // volume's file system and device handle.
    CloseVolume(recovery);
    recovery.VolumeContext.OpenVolumeOn(std::make_unique<MemoryDevice>(std::move(bytes)));
  }
};

// The device has 8 sectors while the boot sector claims 81,920: the counts come from the boot
// sector, not from the device's size. Two FATs of 80 sectors after 4 reserved ones put the second
// at 84 and the root area at 164.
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
  // One sector of 4,096 bytes is 8 of 512, so each value is eight times what the same counts give
  // with 512-byte sectors: the root area starts at (32 + 2,018) * 8 = 16,400. A FAT32 entry has 4
  // bytes, hence 128 for each 512-byte sector.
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

// The areas follow from the counts of each volume: the root area from its entries, the second
// copy of the FAT where there is one, and a FAT32 that keeps one copy current read from it.
TEST_F(Recognition, FatAreasOfEveryLayout) {
  // Expected areas are in 512-byte sectors. `fat2` is 0 when no second copy is in use, and
  // `rootSectors` is 0 for FAT32, whose root directory is a cluster chain. 1,000 root entries take
  // 62.5 sectors, rounded up to 63.
  struct Case {
    const char* what;
    std::function<void(Sector&)> change;
    Sector (*make)();
    std::uint8_t fileSystem;
    std::uint64_t fat, fat2, root, rootSectors;
    std::uint32_t entries;
  };
  const Case cases[] = {
      {"FAT16 with 1,024 root entries", [](Sector& s) { Put16(s, 0x11, 1024); }, Fat16Sector,
       FS_FAT16, 4, 84, 164, 64, 80 * 256},
      {"FAT16 with 1,000 root entries", [](Sector& s) { Put16(s, 0x11, 1000); }, Fat16Sector,
       FS_FAT16, 4, 84, 164, 63, 80 * 256},
      {"FAT16 with one FAT", [](Sector& s) { s[0x10] = 1; }, Fat16Sector, FS_FAT16, 4, 0, 84, 32,
       80 * 256},
      {"FAT12 floppy",
       [](Sector& s) {
         s[0x0D] = 1;
         Put16(s, 0x0E, 1);
         Put16(s, 0x11, 224);
         // The base sector's 81,920 at 0x20 stays, so this case also needs the 16-bit count to go
         // first: 2,880 gives 2,847 clusters and a FAT12, while 81,920 would give far too many.
         Put16(s, 0x13, 2880);
         Put16(s, 0x16, 9);
       },
       Fat16Sector, FS_FAT12, 1, 10, 19, 14, 9 * 512 * 2 / 3},
      {"FAT32 keeping the second copy alone", [](Sector& s) { Put16(s, 0x28, 0x81); }, Fat32Sector,
       FS_FAT32, 32 + 1009, 0, 32 + 2 * 1009, 0, 1009 * 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sector s = c.make();
    c.change(s);
    Open(8, {{0, s}});
    recovery.VolumeContext.PrimeLogicalDrive("FAT", 8 * 512);
    ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
    const PartitionRecord& p = recovery.VolumeContext.Partition;
    EXPECT_EQ(p.FileSystem, c.fileSystem);
    // FatKind tells FAT32 (2) from the others; FAT12 and FAT16 share 1.
    EXPECT_EQ(p.FatKind, c.fileSystem == FS_FAT32 ? 2 : 1);
    EXPECT_EQ(p.FatStartSector, c.fat);
    EXPECT_EQ(p.Fat2StartSector, c.fat2);
    EXPECT_EQ(p.RootDirSector, c.root);
    EXPECT_EQ(p.RootDirSectors, c.rootSectors);
    EXPECT_EQ(p.FatEntryCount, c.entries);
  }
}

// A FAT32 copy is found wherever it names its own place in the reserved area, when the main
// boot sector is gone; a copy naming another place is not taken.
TEST_F(Recognition, Fat32BackupWhereItsFieldSays) {
  // Sector 31 is the last of the 32 reserved ones, so the search has to reach the end of that
  // area.
  for (const std::uint16_t at : {12, 31}) {
    Sector copy = Fat32Sector();
    Put16(copy, 0x32, at);
    Open(64, {{at, copy}});
    recovery.VolumeContext.PrimeLogicalDrive("FAT32", 64 * 512);
    ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext)) << at;
    EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_FAT32);
  }
  // This copy lies at 12 but names 6, where the device holds zeros, so neither place gives a
  // volume.
  Sector elsewhere = Fat32Sector();
  Put16(elsewhere, 0x32, 6);
  Open(64, {{12, elsewhere}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT32", 64 * 512);
  EXPECT_FALSE(RecognizeVolume(recovery.VolumeContext));

  // With 4096-byte sectors, 12 of those in.
  Sector large = Fat32Sector();
  Put16(large, 0x0B, 4096);
  Put16(large, 0x32, 12);
  Open(128, {{96, large}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT32", 128 * 512);
  ASSERT_TRUE(RecognizeVolume(recovery.VolumeContext));
  EXPECT_EQ(recovery.VolumeContext.Partition.SectorsPerCluster, 8u);
}

TEST_F(Recognition, NtfsRecordSizeRule) {
  struct Case {
    std::uint8_t recordField, sectorsPerCluster, expected;
  };
  // 0xF6 is 1,024 bytes or 2 sectors, and 0xF4 is 4,096 bytes or 8 sectors, whatever the cluster
  // size. 1 and 2 count clusters, so they give 1 * 8 = 8 and 2 * 1 = 2 sectors.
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
  // Positions taken from the copy count from the partition's start, not from sector 6 where it was
  // found, so the root area is at 2,050 as it would be from the primary.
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
  // With 512-byte sectors the copy belongs in the last one, 63, which is zeros here.
  recovery.VolumeContext.PrimeLogicalDrive("NTFS", 64 * 512);
  EXPECT_FALSE(RecognizeVolume(recovery.VolumeContext));
}

// BackupCopyIsUsedWhenThePrimaryIsGone recognises this same device under the name "FAT32"; the
// name is the one difference.
TEST_F(Recognition, FatDriveGetsNoBackupAttempt) {
  Open(16, {{6, Fat32Sector()}});
  recovery.VolumeContext.PrimeLogicalDrive("FAT", 16 * 512);
  EXPECT_FALSE(RecognizeVolume(recovery.VolumeContext));
}

// A device of zeros has neither a boot sector nor a copy. Closing after the failed PrepareVolume
// must leave no file system and no device handle, and a read on the closed volume returns false.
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
