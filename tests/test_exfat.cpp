// exFAT: recognition (main and backup boot regions, sector sizes), the scan and the content of
// the fixtures against their manifests and against The Sleuth Kit, and damaged volumes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include "exfat/exfat_entry_set.h"
#include "exfat/exfat_layout.h"
#include "output/item_content.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/exfat_boot.h"
#include "volume/file_time.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

std::vector<std::uint8_t> Fixture(const char* name) {
  const std::string path = test::FixturePath(name);
  EXPECT_FALSE(path.empty()) << name;
  return test::ReadWholeFile(path);
}

std::vector<std::uint8_t> Content(const Recovery& recovery, const RecoveredItem& item,
                                  ContentGaps* gaps = nullptr) {
  test::MemorySink sink;
  EXPECT_TRUE(CopyItemContent(recovery.VolumeContext, item, sink, gaps));
  return sink.Bytes;
}

std::vector<std::uint8_t> Icat(const std::string& image, const std::string& address) {
  std::vector<std::uint8_t> out;
  const std::string command = "icat '" + image + "' " + address + " 2>/dev/null";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.insert(out.end(), buffer, buffer + n);
    ::pclose(pipe);
  }
  return out;
}

void Put32(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::vector<std::uint8_t>& b, std::size_t off, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Byte offset of the file entry of the set whose name starts with `name` (ASCII).
std::size_t SetOf(const std::vector<std::uint8_t>& image, const std::string& name) {
  std::u16string units(name.begin(), name.end());
  for (std::size_t at = 0; at + 96 <= image.size(); at += 32) {
    if ((image[at] | 0x80) != 0x85 || (image[at + 64] | 0x80) != 0xC1) continue;
    if (std::memcmp(image.data() + at + 66, units.data(), units.size() * 2) == 0) return at;
  }
  ADD_FAILURE() << "no entry set for " << name;
  return 0;
}

struct ImageCase {
  const char* image;
  std::uint32_t sectorsPerCluster;
};
void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.image; }

class ExfatImages : public ::testing::TestWithParam<ImageCase> {
 public:
  Recovery recovery;
  test::RecordingPage page;
};

// Every manifest line is listed where it says, deleted-only and with everything; deleted files
// that are still whole give their content back, the reused one says so.
TEST_P(ExfatImages, ListsAndReadsWhatTheManifestHolds) {
  const std::string name = GetParam().image;
  const std::string image = test::FixturePath(name + ".img");
  ASSERT_FALSE(image.empty());
  for (const bool deletedOnly : {true, false}) {
    SCOPED_TRACE(deletedOnly ? "deleted only" : "all");
    ASSERT_EQ(test::ScanImage(recovery, image, deletedOnly, page), 1u);
    const PartitionRecord& p = recovery.VolumeContext.Partition;
    EXPECT_EQ(p.FileSystem, FS_EXFAT);
    EXPECT_EQ(p.SectorsPerCluster, GetParam().sectorsPerCluster);
    EXPECT_TRUE(test::ItemsReachedTwice(recovery).empty());
    for (const test::ManifestLine& line : test::ReadManifest(name)) {
      SCOPED_TRACE(line.Path);
      const RecoveredItem* item = test::FindItem(recovery, line.Path);
      const bool live = line.State == "live";
      if (deletedOnly && live) {
        EXPECT_TRUE(item == nullptr || item->IsFolder());
        continue;
      }
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->IsFolder(), line.Kind == "dir");
      EXPECT_EQ(item->IsInUse(), live);
      if (line.Kind != "file") continue;
      EXPECT_EQ(item->Size, line.Size);
      if (line.State == "overwritten") {
        EXPECT_EQ(item->Condition(), ItemCondition::Overwritten);
        continue;
      }
      // A deleted file read from the free clusters after its first one (its chain gone) is
      // not confirmed by anything on the volume.
      const bool confirmed = (item->Flags & kExfatFreeClusters) == 0;
      EXPECT_EQ(item->Condition(), live        ? ItemCondition::Live
                                   : confirmed ? ItemCondition::Intact
                                               : ItemCondition::Unconfirmed);
      ContentGaps gaps;
      EXPECT_EQ(test::Sha256Hex(Content(recovery, *item, &gaps)), line.Sha256);
      EXPECT_TRUE(gaps.Empty()) << gaps.Describe();
    }
  }
}

// The Sleuth Kit's `fls -r -d -p` and `icat` judge the deleted files. Named differences: a file
// whose first cluster another file holds now (condition "overwritten") is read from there by us,
// while icat passes over the taken clusters (neither is the old content); and icat reads the
// clusters past ValidDataLength, which we give as zeros, as Windows does.
class ExfatVersusFls : public ExfatImages {};

TEST_P(ExfatVersusFls, EveryDeletedFileFlsListsIsHereWithItsContent) {
  VELMORA_REQUIRE_TOOLS("fls", "icat");
  const std::string name = GetParam().image;
  const std::string image = test::FixturePath(name + ".img");
  ASSERT_EQ(test::ScanImage(recovery, image, true, page), 1u);
  const auto theirs = test::FlsEntries(image, "-r -d -p");
  ASSERT_FALSE(theirs.empty());
  std::size_t compared = 0;
  for (const test::ListedEntry& e : theirs) {
    if (!e.Deleted || e.Path.rfind("$", 0) == 0) continue;
    SCOPED_TRACE(e.Path);
    const RecoveredItem* item = test::FindItem(recovery, e.Path);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->IsFolder(), e.Folder);
    if (e.Folder) continue;
    EXPECT_EQ(item->Size, e.Size);
    if (item->Condition() == ItemCondition::Overwritten) continue;
    const auto ours = Content(recovery, *item);
    auto icat = Icat(image, e.Address);
    ASSERT_EQ(ours.size(), icat.size());
    const std::uint64_t valid = item->SectorList.empty() ? item->Size : item->SectorList.front();
    std::fill(icat.begin() + static_cast<std::ptrdiff_t>(valid), icat.end(), 0);
    EXPECT_EQ(ours, icat);
    ++compared;
  }
  EXPECT_GE(compared, 2u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExfatImages,
                         ::testing::Values(ImageCase{"exfat", 8}, ImageCase{"exfat_4k", 16},
                                           ImageCase{"exfat_backup", 8}));
// fls cannot read a volume whose main boot sector is gone.
INSTANTIATE_TEST_SUITE_P(Fixtures, ExfatVersusFls,
                         ::testing::Values(ImageCase{"exfat", 8}, ImageCase{"exfat_4k", 16}));

class Exfat : public ::testing::Test {
 public:
  Recovery recovery;
  test::RecordingPage page;
};

TEST_F(Exfat, FragmentedShortAndLongNamedFiles) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("exfat.img"), true, page), 1u);
  // frag.bin's chain was freed with it; its clusters alternate with the live keepers'.
  const RecoveredItem* frag = test::FindItem(recovery, "frag.bin");
  ASSERT_NE(frag, nullptr);
  EXPECT_EQ(frag->Condition(), ItemCondition::Unconfirmed);
  // short.bin: 20000 bytes, of which the first 6000 were ever written.
  const RecoveredItem* shortFile = test::FindItem(recovery, "short.bin");
  ASSERT_NE(shortFile, nullptr);
  const auto bytes = Content(recovery, *shortFile);
  ASSERT_EQ(bytes.size(), 20000u);
  EXPECT_TRUE(
      std::all_of(bytes.begin() + 6000, bytes.end(), [](std::uint8_t b) { return b == 0; }));
  // The 255-unit name.
  std::size_t longNames = 0;
  for (const auto& [path, item] : test::ItemsWithPaths(recovery)) {
    if (item->Name.size() == 255 && item->Name[0] == u'Ж' && item->Name[254] == u't') ++longNames;
  }
  EXPECT_EQ(longNames, 1u);
}

TEST_F(Exfat, SerialTimesAndBackupRegion) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("exfat.img")));
  const PartitionRecord main = recovery.VolumeContext.Partition;
  auto bytes = Fixture("exfat.img");
  EXPECT_EQ(main.SerialNumber, le32(bytes, kExfatSerial));
  EXPECT_EQ(main.BackupBootSector, 12u);
  // The main region's checksum sector no longer matches: the backup is read instead.
  bytes[0x71] ^= 0x01;  // a byte the checksum covers
  Recovery damaged;
  ASSERT_TRUE(test::OpenBytesAsDrive(damaged, bytes, "exFAT"));
  EXPECT_EQ(damaged.VolumeContext.Partition, main);
  // Both regions gone: not recognised, with the reason.
  std::fill(bytes.begin(), bytes.begin() + 24 * 512, 0);
  Recovery gone;
  EXPECT_FALSE(test::OpenBytesAsDrive(gone, bytes, "exFAT"));

  // 10 ms steps and the UTC offset: 2024-03-01 12:00:00 local, +1.50 s, at UTC+02:00.
  const std::uint32_t stamp = ((2024 - 1980) << 25) | (3 << 21) | (1 << 16) | (12 << 11);
  EXPECT_EQ(ExfatTimestamp(stamp, 150, 0x80 | 8),
            DosDateTimeToFileTime(((2024 - 1980) << 9) | (3 << 5) | 1, 10 << 11) + 15'000'000);
  // UTC-05:00 (-20 quarters) moves the day on.
  const std::uint32_t late = ((2024 - 1980) << 25) | (3 << 21) | (1 << 16) | (22 << 11);
  EXPECT_EQ(FileTimeDosDate(ExfatTimestamp(late, 0, 0x80 | (0x80 - 20))),
            ((2024 - 1980) << 9) | (3 << 5) | 2);
}

// Damaged volumes scan to the end and read without a crash, a hang or a runaway allocation.
TEST_F(Exfat, DamagedVolumesGiveNoCrash) {
  const auto clean = Fixture("exfat.img");
  ASSERT_FALSE(clean.empty());
  const std::uint64_t heap = le32(clean, kExfatClusterHeapOffset);
  const std::uint64_t fat = le32(clean, kExfatFatOffset);
  const std::uint32_t rootCluster = le32(clean, kExfatRootCluster);
  const std::size_t clusterBytes = 512u << clean[kExfatSectorsPerClusterShift];
  const std::size_t rootAt = (heap * 512) + (rootCluster - 2) * clusterBytes;
  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  };
  const std::vector<Damage> damages = {
      {"the root directory's chain loops",
       [&](auto& b) { Put32(b, fat * 512 + rootCluster * 4, rootCluster); }},
      {"first cluster and size past the heap",
       [&](auto& b) {
         const std::size_t at = SetOf(b, "frag.bin");
         Put32(b, at + 32 + 20, 0xFFFFFF00);
         Put64(b, at + 32 + 24, std::uint64_t{1} << 60);
         Put64(b, at + 32 + 8, std::uint64_t{1} << 60);
       }},
      {"a huge size in the heap",
       [&](auto& b) {
         const std::size_t at = SetOf(b, "old.txt");
         Put64(b, at + 32 + 24, ~std::uint64_t{0});
         Put64(b, at + 32 + 8, ~std::uint64_t{0});
       }},
      {"a name longer than 255 units",
       [&](auto& b) {
         const std::size_t at = SetOf(b, "short.bin");
         b[at + 1] = 0xFF;
         b[at + 32 + 3] = 0xFF;
       }},
      {"a set running past its directory",
       [&](auto& b) {
         const std::size_t at = rootAt + clusterBytes - 64;
         b[at] = 0x85;
         b[at + 1] = 18;
         b[at + 32] = 0xC0;
         b[at + 32 + 3] = 200;
       }},
      {"a deleted folder that holds itself",
       [&](auto& b) {
         const std::size_t gone = SetOf(b, "Gone");
         const std::size_t inner = SetOf(b, "Inner");
         Put32(b, inner + 32 + 20, le32(b, gone + 32 + 20));
       }},
      {"a folder naming the root",
       [&](auto& b) { Put32(b, SetOf(b, "Docs") + 32 + 20, rootCluster); }},
      {"a FAT that loops for every cluster",
       [&](auto& b) {
         for (std::uint32_t c = 2; c < 1000; ++c) Put32(b, fat * 512 + c * 4, c == 999 ? 2 : c + 1);
       }},
      {"a truncated image", [&](auto& b) { b.resize(rootAt + clusterBytes); }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    auto bytes = clean;
    damage.apply(bytes);
    for (const bool deletedOnly : {true, false}) {
      Recovery r;
      ASSERT_TRUE(test::OpenBytesAsDrive(r, bytes, "exFAT"));
      EXPECT_EQ(test::ScanPrepared(r, deletedOnly, page), 1u);
      for (const auto& [path, item] : test::ItemsWithPaths(r)) {
        if (item->IsFolder()) continue;
        test::MemorySink sink(64 << 20);
        CopyItemContent(r.VolumeContext, *item, sink, nullptr);
        EXPECT_LE(sink.Bytes.size(), item->Size);
      }
    }
  }
}

// A deleted folder whose entry set is gone: with everything, its cluster is found by its own
// entry sets and listed under "#<cluster>", its subfolder walked too.
TEST_F(Exfat, LostFolderClustersGoUnderPlaceholders) {
  auto bytes = Fixture("exfat.img");
  const std::size_t gone = SetOf(bytes, "Gone");
  const std::uint32_t cluster = le32(bytes, gone + 32 + 20);
  for (int i = 0; i < 3; ++i) bytes[gone + 32 * i] = 0x20;  // no set of any kind now
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "exFAT"));
  ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  EXPECT_EQ(test::FindItem(recovery, "Gone"), nullptr);
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  const std::string placeholder = "#" + std::to_string(cluster);
  for (const test::ManifestLine& line : test::ReadManifest("exfat")) {
    if (line.Path.rfind("Gone/", 0) != 0) continue;
    SCOPED_TRACE(line.Path);
    const RecoveredItem* item = test::FindItem(recovery, placeholder + line.Path.substr(4));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsInUse());
    if (line.Kind == "file") {
      EXPECT_EQ(test::Sha256Hex(Content(recovery, *item)), line.Sha256);
    }
  }
}

TEST_F(Exfat, BootSectorChecks) {
  auto bytes = Fixture("exfat.img");
  const std::span<const std::uint8_t> region(bytes.data(), 12 * 512);
  EXPECT_TRUE(IsExfatBootRegion(region));
  const struct {
    std::size_t at;
    std::uint8_t value;
    const char* what;
  } faults[] = {
      {0x20, 1, "the must-be-zero range"},
      {kExfatBytesPerSectorShift, 13, "a sector of 8 KiB"},
      {kExfatSectorsPerClusterShift, 20, "clusters past 32 MiB"},
      {kExfatFatCount, 3, "three FATs"},
      {kExfatClusterCount + 3, 0x7F, "more clusters than the volume holds"},
      {kExfatRootCluster + 3, 0x10, "a root cluster past the heap"},
      {510, 0, "no signature"},
  };
  for (const auto& fault : faults) {
    auto copy = bytes;
    copy[fault.at] = fault.value;
    EXPECT_FALSE(IsExfatBootSector(std::span<const std::uint8_t>(copy.data(), 512))) << fault.what;
  }
  // The volume flags and the percentage in use change without a new checksum.
  bytes[kExfatVolumeFlags] ^= 2;
  bytes[0x70] = 99;
  EXPECT_TRUE(IsExfatBootRegion(region));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A disk whose MBR was wiped: the sweep finds both exFAT volumes, the second by its backup
// boot region alone, and each one's files read back through --partition.
TEST(ExfatLostVolumes, TheSweepFindsThemByMainAndBackupBootRegions) {
  const std::string image = test::FixturePath("exfat_lost.img");
  ASSERT_FALSE(image.empty());
  const test::CliResult sweep = test::RunCli("partitions '" + image + "'");
  ASSERT_EQ(sweep.ExitCode, 0) << sweep.Err;
  EXPECT_NE(sweep.Out.find("Lost logical drive 0  exFAT"), std::string::npos) << sweep.Out;
  EXPECT_NE(sweep.Out.find("start 2048  total 8192  backup 2060"), std::string::npos);
  EXPECT_NE(sweep.Out.find("Lost logical drive 1  exFAT"), std::string::npos);
  EXPECT_NE(sweep.Out.find("start 12288  total 8192  backup 12300"), std::string::npos);
  for (const auto& [index, start] : {std::pair{0, 2048}, std::pair{1, 12288}}) {
    for (const test::VolumeManifestLine& line : test::VolumeManifest("exfat_lost", start)) {
      if (line.Line.Kind != "file") continue;
      SCOPED_TRACE(line.ListedPath);
      const test::CliResult cat = test::RunCli("cat --partition " + std::to_string(index) + " '" +
                                               image + "' '" + line.ListedPath + "'");
      ASSERT_EQ(cat.ExitCode, 0) << cat.Err;
      EXPECT_EQ(test::Sha256Hex({cat.Out.begin(), cat.Out.end()}), line.Line.Sha256);
    }
  }
}

}  // namespace
}  // namespace velmora
