// Volumes of other geometries, as the command line meets them: small FAT volumes are read and
// never taken for NTFS; volumes with 1024- to 4096-byte sectors are listed, read and found by the
// sweep like any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/device.h"
#include "presentation/string_table.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

std::string Sha256Of(const std::string& bytes) {
  return test::Sha256Hex(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// The path of a manifest line as the listing shows it: scanner_name= replaces the last part.
std::string ListedPath(const test::ManifestLine& line) {
  std::string path = line.Path.substr(1);
  const std::size_t at = line.Note.find("scanner_name=");
  if (at == std::string::npos) return path;
  const std::string name = line.Note.substr(at + 13, line.Note.find(' ', at) - at - 13);
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + name;
}

// FAT12 and FAT16 under 65,536 sectors are read like any FAT volume, and never taken for NTFS.
TEST(SmallFat, IsReadAndNeverTakenForNtfs) {
  Recovery recovery;
  struct Case {
    const char* image;
    std::uint8_t fileSystem;
  };
  for (const Case& c : {Case{"fat16_16mib.img", FS_FAT16}, Case{"fat12_4mib.img", FS_FAT12}}) {
    SCOPED_TRACE(c.image);
    const std::string image = test::FixturePath(c.image);
    ASSERT_FALSE(image.empty());
    const OpenResult opened = OpenLogicalDrive(recovery, image);
    ASSERT_TRUE(opened.Ok()) << opened.MessageText();
    EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, c.fileSystem);
    CloseVolume(recovery);

    const std::string name(c.image);
    const auto lines = test::ReadManifest(name.substr(0, name.size() - 4));
    ASSERT_EQ(lines.size(), 1u);
    const test::CliResult cat = RunCli("cat --all " + image + " small.txt");
    EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
    EXPECT_EQ(Sha256Of(cat.Out), lines[0].Sha256);

    const test::CliResult sweep = RunCli("partitions --json " + image);
    EXPECT_EQ(sweep.ExitCode, 0);
    EXPECT_EQ(sweep.Out.find("NTFS"), std::string::npos) << sweep.Out;
  }
  // The same FAT16 inside a partitioned disk: the sweep finds it, and only it.
  const test::CliResult disk =
      RunCli("partitions --json " + test::FixturePath("small_fat16_disk.img"));
  EXPECT_EQ(disk.ExitCode, 0);
  EXPECT_NE(disk.Out.find("\"fileSystem\": \"FAT16\", \"startSector\": 2048"), std::string::npos)
      << disk.Out;
  EXPECT_NE(disk.Err.find("Found 1 logical drive(s)"), std::string::npos) << disk.Err;
}

// A sector size we cannot read is refused, never listed as an empty volume.
TEST(UnsupportedVolume, ASectorSizeWeCannotReadIsRefused) {
  Recovery recovery;
  std::vector<std::uint8_t> bytes = test::ReadWholeFile(test::FixturePath("fat16_2k.img"));
  ASSERT_GT(bytes.size(), 1u << 20);
  bytes.resize(1 << 20);
  bytes[0x0B] = 0x00;  // 8192 bytes a sector
  bytes[0x0C] = 0x20;
  const OpenResult opened =
      OpenLogicalDriveAs(recovery, std::make_unique<MemoryDevice>(bytes), "memory", "FAT");
  EXPECT_EQ(opened.Status, OpenStatus::NotRecognized);
  EXPECT_EQ(opened.Reason, FormatString(288, "8192"));
  CloseVolume(recovery);
}

class LargerSectors : public ::testing::TestWithParam<const char*> {
 public:
  Recovery recovery;

 protected:
  void SetUp() override { destination = test::MakeTempFolder(); }
  void TearDown() override { fs::remove_all(destination); }
  std::string destination;
};

// cat and recover give every file of the manifest, live and deleted, byte for byte.
TEST_P(LargerSectors, CatAndRecoverGiveTheManifestContent) {
  const std::string name = GetParam();
  const std::string image = test::FixturePath(name);
  ASSERT_FALSE(image.empty());
  const test::CliResult recovered =
      RunCli("recover --all " + image + " --to '" + destination + "'");
  ASSERT_EQ(recovered.ExitCode, 0) << recovered.Err;
  int files = 0;
  for (const auto& line : test::ReadManifest(name.substr(0, name.size() - 4))) {
    if (line.Kind != "file") continue;
    ++files;
    const std::string path = ListedPath(line);
    SCOPED_TRACE(path);
    const test::CliResult cat = RunCli("cat --all " + image + " '" + path + "'");
    EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
    EXPECT_EQ(Sha256Of(cat.Out), line.Sha256);
    const std::vector<std::uint8_t> saved = test::ReadWholeFile(destination + "/Undelete0/" + path);
    EXPECT_EQ(test::Sha256Hex(saved), line.Sha256);
  }
  EXPECT_GE(files, 3);
}

INSTANTIATE_TEST_SUITE_P(Images, LargerSectors,
                         ::testing::Values("fat32_4k.img", "fat16_2k.img", "ntfs_4k.img"),
                         [](const auto& param) {
                           std::string n = param.param;
                           return n.substr(0, n.size() - 4);
                         });

// A disk whose table is gone: both volumes are found at their 1 MiB boundaries with their
// sizes in 512-byte sectors, and read.
TEST(LargerSectorsOnADisk, TheSweepFindsThemAndTheirFilesAreRead) {
  const std::string disk = test::FixturePath("disk_4k.img");
  ASSERT_FALSE(disk.empty());
  const test::CliResult sweep = RunCli("partitions --json " + disk);
  ASSERT_EQ(sweep.ExitCode, 0) << sweep.Err;
  EXPECT_NE(sweep.Out.find("{\"index\": 0, \"fileSystem\": \"NTFS\", \"startSector\": 2048, "
                           "\"totalSectors\": 32768, \"backupBootSector\": 34808"),
            std::string::npos)
      << sweep.Out;
  EXPECT_NE(sweep.Out.find("{\"index\": 1, \"fileSystem\": \"FAT16\", \"startSector\": 36864, "),
            std::string::npos)
      << sweep.Out;
  for (const auto& [index, start] : {std::pair{0, 2048}, std::pair{1, 36864}}) {
    for (const auto& line : test::VolumeManifest("disk_4k", start)) {
      SCOPED_TRACE(line.ListedPath);
      const test::CliResult cat = RunCli("cat --partition " + std::to_string(index) + " " + disk +
                                         " '" + line.ListedPath + "'");
      EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
      EXPECT_EQ(Sha256Of(cat.Out), line.Line.Sha256);
    }
  }
}

}  // namespace
}  // namespace velmora
