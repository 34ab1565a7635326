// Disks with unreadable sectors: the scan completes, everything whose structures lie outside the
// bad sectors is still found, and content that cannot be read comes out as zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fat/fat_content.h"
#include "ntfs/ntfs_content.h"
#include "platform/output_file.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/boot_sector.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

struct BadRange {
  std::uint64_t First;
  std::uint64_t Count;
};

class MemorySink final : public OutputSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return true;
  }
  std::vector<std::uint8_t> Bytes;
};

bool StartsWithAny(const std::string& path, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& p) { return path.starts_with(p); });
}

class DamagedDisk : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  // Opens the fixture as a logical drive whose reads fail in `bad`, and scans it.
  bool Scan(const std::string& name, const std::string& fileSystem, bool deletedOnly,
            const std::vector<BadRange>& bad) {
    CloseVolume(recovery);
    image_ = test::ReadWholeFile(test::FixturePath(name));
    if (image_.empty()) return false;
    auto device = std::make_unique<MemoryDevice>(image_);
    for (const BadRange& r : bad) device->FailSectors(r.First, r.Count);
    if (!OpenLogicalDriveAs(recovery, std::move(device), name, fileSystem).Ok()) return false;
    return test::ScanPrepared(recovery, deletedOnly, page_) == 1;
  }

  std::vector<std::string> CleanPaths(const std::string& name, const std::string& fileSystem,
                                      bool deletedOnly) {
    EXPECT_TRUE(Scan(name, fileSystem, deletedOnly, {}));
    return test::ListPaths(recovery);
  }

  std::vector<std::uint8_t> image_;
  test::RecordingPage page_;
};

// fat16.img: 2048-byte clusters, root directory in sectors 164-195, cluster n at 196 + (n-2)*4.
constexpr std::uint64_t Fat16Cluster(std::uint64_t n) { return 196 + (n - 2) * 4; }

TEST_F(DamagedDisk, FatRootSectorLostKeepsTheEntriesOfTheOtherRootSectors) {
  // Sector 164 holds README.TXT, NOTES.TXT, the deleted files of the root and My Documents
  // (cluster 4); sector 165 the entries of Boundary Tests, HALFDEL, Old Photos and New Project
  // Folder.
  const std::vector<std::string> kept = {"Boundary Tests/", "XALFDEL/", "Old Photos/",
                                         "New Project Folder/"};
  for (const bool deletedOnly : {true, false}) {
    SCOPED_TRACE(deletedOnly ? "deleted only" : "all entries");
    std::vector<std::string> expected;
    for (const std::string& p : CleanPaths("fat16.img", "FAT", deletedOnly)) {
      if (StartsWithAny(p, kept)) expected.push_back(p);
      // A lost partition's sweep still finds My Documents by its cluster, nameless.
      if (!deletedOnly && p.starts_with("My Documents/")) expected.push_back("#4/" + p.substr(13));
    }
    ASSERT_GE(expected.size(), 4u);
    ASSERT_TRUE(Scan("fat16.img", "FAT", deletedOnly, {{164, 1}}));
    auto paths = test::ListPaths(recovery);
    std::sort(paths.begin(), paths.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
  }
}

TEST_F(DamagedDisk, FatDirectoryClusterLostKeepsTheFolderSOtherClusters) {
  // Boundary Tests runs through clusters 37 (FILL001-060), 100 (Quarterly Budget Report.xls,
  // FILL061-120) and 163 (the deleted budget report). Cluster 100 goes bad.
  const std::vector<std::string> clean = CleanPaths("fat16.img", "FAT", false);
  ASSERT_TRUE(Scan("fat16.img", "FAT", false, {{Fat16Cluster(100), 4}}));
  const auto paths = test::ListPaths(recovery);
  for (const std::string& p : clean) {
    const bool inLostCluster = p == "Boundary Tests/Quarterly Budget Report.xls" ||
                               (p.starts_with("Boundary Tests/FILL") && p.substr(19, 3) > "060");
    if (p == "Boundary Tests/Deleted Budget Report 1.xls") continue;  // its long name began in 100
    const bool found = std::find(paths.begin(), paths.end(), p) != paths.end();
    EXPECT_EQ(found, !inLostCluster) << p;
  }
  // The entry in the last cluster is still there; its long name began in the lost cluster, so
  // it keeps its short name rather than the half of the long one that survived.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "Boundary Tests/XELETE~1.XLS"), paths.end());
}

TEST_F(DamagedDisk, FatFileWithABadClusterComesOutWithZerosInItsPlace) {
  // Three Clusters.bin: deleted, 4873 bytes from cluster 21, stored contiguously. Cluster 22 goes
  // bad: the copy keeps its full size, with 2048 zeros between the two readable clusters.
  ASSERT_TRUE(Scan("fat16.img", "FAT", true, {{Fat16Cluster(22), 4}}));
  const RecoveredItem* item = test::FindItem(recovery, "Three Clusters.bin");
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->Size, 4873u);
  std::vector<std::uint8_t> expected(image_.begin() + Fat16Cluster(21) * 512,
                                     image_.begin() + Fat16Cluster(21) * 512 + 4873);
  std::fill(expected.begin() + 2048, expected.begin() + 4096, 0);
  MemorySink sink;
  ContentGaps gaps;
  EXPECT_TRUE(CopyFatItem(recovery.VolumeContext, *item, sink, &gaps));
  EXPECT_EQ(sink.Bytes, expected);
  EXPECT_EQ(gaps.Describe(), "bytes 2048-4095");  // the copy says it is incomplete
}

TEST_F(DamagedDisk, NtfsRecordOnABadSectorCostsOnlyThatRecord) {
  // ntfs.img: $MFT at cluster 4 (sector 32), two sectors per record. Record 79 is the deleted
  // deleted_in_live/contiguous_81000.bin; all 104 records share one 128-record read.
  for (const bool deletedOnly : {true, false}) {
    SCOPED_TRACE(deletedOnly ? "deleted only" : "all entries");
    std::vector<std::string> expected;
    for (const std::string& p : CleanPaths("ntfs.img", "NTFS", deletedOnly)) {
      if (p != "deleted_in_live/contiguous_81000.bin") expected.push_back(p);
    }
    ASSERT_TRUE(Scan("ntfs.img", "NTFS", deletedOnly, {{32 + 79 * 2 + 1, 1}}));
    EXPECT_EQ(test::ListPaths(recovery), expected);
  }
}

TEST_F(DamagedDisk, NtfsFileWithABadClusterComesOutWithZerosInItsPlace) {
  // deleted_in_live/contiguous_text.txt: 150,000 bytes in 37 clusters from cluster 4642 (4 KiB
  // clusters of 8 sectors). Its ninth cluster, 4650, goes bad.
  ASSERT_TRUE(Scan("ntfs.img", "NTFS", true, {{4650 * 8, 8}}));
  const RecoveredItem* item = test::FindItem(recovery, "deleted_in_live/contiguous_text.txt");
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->Size, 150000u);
  std::vector<std::uint8_t> expected(image_.begin() + 4642 * 4096,
                                     image_.begin() + 4642 * 4096 + 150000);
  std::fill(expected.begin() + 8 * 4096, expected.begin() + 9 * 4096, 0);
  MemorySink sink;
  ContentGaps gaps;
  EXPECT_TRUE(CopyNtfsItem(recovery.VolumeContext, *item, sink, &gaps));
  EXPECT_EQ(sink.Bytes, expected);
  EXPECT_EQ(gaps.Describe(), "bytes 32768-36863");
}

// The shared read every reader uses for blocks of clusters or records: a bad sector costs its
// unit only, and a read running past the end of the source never leaves stale bytes.
TEST_F(DamagedDisk, UnitReadsLoseOnlyTheBadUnitAndZeroPastTheEnd) {
  std::vector<std::uint8_t> bytes(16 * kSectorSize);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(1 + i / kSectorSize);
  auto device = std::make_unique<MemoryDevice>(bytes);
  device->FailSectors(5, 1);
  recovery.VolumeContext.OpenVolumeOn(std::move(device), "memory");

  std::vector<std::uint8_t> buffer(8 * kSectorSize, 0xEE);
  EXPECT_FALSE(recovery.VolumeContext.ReadSectorsByUnit(
      buffer, 0, 2));  // units of two sectors; sector 5 is bad
  for (std::size_t s = 0; s < 8; ++s) {
    const std::uint8_t want = (s == 4 || s == 5) ? 0 : static_cast<std::uint8_t>(1 + s);
    EXPECT_EQ(buffer[s * kSectorSize], want) << "sector " << s;
    EXPECT_EQ(buffer[s * kSectorSize + kSectorSize - 1], want) << "sector " << s;
  }

  std::fill(buffer.begin(), buffer.end(), 0xEE);
  EXPECT_TRUE(recovery.VolumeContext.ReadSectorsByUnit(buffer, 12,
                                                       2));  // sectors 12-15 exist, 16-19 do not
  EXPECT_EQ(buffer[0], 13);
  EXPECT_EQ(buffer[4 * kSectorSize - 1], 16);
  EXPECT_TRUE(std::all_of(buffer.begin() + 4 * kSectorSize, buffer.end(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST_F(DamagedDisk, UnreadablePrimaryBootSectorFallsBackToTheBackup) {
  ASSERT_TRUE(Scan("fat32.img", "FAT32", true, {{0, 1}}));
  EXPECT_FALSE(test::ListPaths(recovery).empty());
  ASSERT_TRUE(Scan("ntfs.img", "NTFS", true, {{0, 1}}));
  EXPECT_FALSE(test::ListPaths(recovery).empty());
}

}  // namespace
}  // namespace velmora
