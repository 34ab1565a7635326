// The partitions command and --partition on list: what a script sees on a disk with lost volumes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace velmora {
namespace {

using test::RunCli;

// A scratch copy of a fixture disk with some sectors zeroed, removed with its folder.
class WipedCopy {
 public:
  // Builds the disk in a fixed order: copy the source, zero the sectors, then write bytes at
  // sector at. With an empty source the file starts out empty. Any failure returns early or clears
  // ok, so ready_ stays false and a test must check Ready() before it relies on the contents.
  WipedCopy(const std::string& source, const std::vector<std::uint64_t>& sectors,
            const std::vector<std::uint8_t>& bytes = {}, std::uint64_t at = 0) {
    char folder[] = "/tmp/velmora-disk-XXXXXX";
    if (!::mkdtemp(folder)) return;
    folder_ = folder;
    path_ = folder_ + "/disk.img";
    if (!source.empty()) {
      const std::string copy = "cp --sparse=always '" + source + "' '" + path_ + "'";
      if (std::system(copy.c_str()) != 0) return;
    }
    // O_CREAT serves the case without a source, where cp has made no file. O_TRUNC must stay out,
    // or the copy would be emptied before the sectors are wiped.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return;
    const std::array<std::uint8_t, 512> zeros{};
    bool ok = true;
    for (const std::uint64_t s : sectors) {
      // Sectors are 512 bytes, so sector 63 is zeroed at offset 32,256. Once a write fails, ok
      // skips the remaining ones.
      ok = ok && ::pwrite(fd, zeros.data(), zeros.size(), static_cast<off_t>(s * 512)) == 512;
    }
    if (!bytes.empty()) {
      // Writing past the end extends the file: one 512-byte sector at 2048 in an empty file gives
      // 1,049,088 bytes, with zeros in front.
      ok = ok && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at * 512)) ==
                     static_cast<ssize_t>(bytes.size());
    }
    // close comes first in the expression so that the descriptor is released even when an earlier
    // write failed.
    ok = ::close(fd) == 0 && ok;
    ready_ = ok;
  }
  // folder_ is empty when mkdtemp failed, and then there is nothing to remove. A failed removal is
  // ignored.
  ~WipedCopy() {
    if (!folder_.empty() && std::system(("rm -rf '" + folder_ + "'").c_str()) != 0) return;
  }
  bool Ready() const { return ready_; }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_, path_;
  bool ready_ = false;
};

// Returns a set because the callers ask only whether a path is present. Lines that do not begin
// with the path key are skipped, and a path ends at the next quote.
std::set<std::string> JsonPaths(const std::string& out) {
  std::set<std::string> paths;
  std::istringstream lines(out);
  std::string line;
  const std::string key = "{\"path\": \"";
  while (std::getline(lines, line)) {
    if (line.rfind(key, 0) != 0) continue;
    const std::size_t end = line.find('"', key.size());
    paths.insert(line.substr(key.size(), end - key.size()));
  }
  return paths;
}

TEST(CliPartitions, ListsFoundVolumesAsJsonLines) {
  const std::string disk = test::FixturePath("lost_chs.img");
  ASSERT_FALSE(disk.empty());
  const test::CliResult run = RunCli("partitions --json " + disk);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The whole output is compared, so key order and spacing are part of what scripts may rely on.
  // Sectors count from the start of the disk: the FAT32 backup at 69 is 6 sectors after 63, and
  // FAT16 shows 0. The two FAT16 volumes share a serial, so only their start tells them apart.
  EXPECT_EQ(run.Out,
            "{\"index\": 0, \"fileSystem\": \"FAT32\", \"startSector\": 63, \"totalSectors\": "
            "81921, \"backupBootSector\": 69, \"serial\": \"305441741\"}\n"
            "{\"index\": 1, \"fileSystem\": \"FAT16\", \"startSector\": 96390, \"totalSectors\": "
            "65985, \"backupBootSector\": 0, \"serial\": \"1515847681\"}\n"
            "{\"index\": 2, \"fileSystem\": \"FAT16\", \"startSector\": 192780, \"totalSectors\": "
            "65985, \"backupBootSector\": 0, \"serial\": \"1515847681\"}\n");
  EXPECT_NE(run.Err.find("Found 3 logical drive(s)."), std::string::npos) << run.Err;
}

TEST(CliPartitions, LabelsVolumesAsTheDriveListDoes) {
  const std::string disk = test::FixturePath("lost_ntfs_chs.img");
  ASSERT_FALSE(disk.empty());
  const test::CliResult run = RunCli("partitions " + disk);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The size follows from the sector count: 1,606,437 sectors of 512 bytes are 822,495,744 bytes,
  // or 784.39 when divided by 1,048,576. The backup at 1606500 is the start, 63, plus that total.
  EXPECT_EQ(run.Out.rfind("Lost logical drive 0  NTFS  784.39 MB  serial ", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("  start 63  total 1606437  backup 1606500\n"), std::string::npos)
      << run.Out;
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 1);
}

// Zeroing a volume's first sector removes its main boot sector, so it must be found by what
// remains, such as the backup at 69 for the volume at 63 in lost_chs. The starts expected are the
// same with and without the wipe.
TEST(CliPartitions, ListPartitionFindsWhatTheManifestHolds) {
  struct Case {
    const char* Image;
    // When empty, the fixture itself is read and no copy of it is made.
    std::vector<std::uint64_t> Wiped;
    std::vector<std::uint64_t> Starts;  // of found volumes 0, 1, ...
    // A set option ends with a space because it is joined directly to the disk path.
    std::string Heads;                  // --heads option, or none
  };
  const std::vector<Case> cases = {
      {"lost_chs", {}, {63, 96390, 192780}, ""},
      {"lost_chs", {63}, {63, 96390, 192780}, ""},
      {"lost_ntfs_chs", {}, {63}, ""},
      {"lost_aligned", {}, {2048, 36864}, ""},
      {"lost_aligned", {2048, 36864}, {2048, 36864}, ""},
      // One cylinder tries 16,128 (its sector 63) before 16,127 (its last), where the NTFS
      // volume's only boot sector left lies: the FAT16 volume is found, and numbered, first.
      {"lost_one_head", {}, {16128, 63}, "--heads 1 "},
      {"lost_one_head", {}, {16128}, ""},
  };
  for (const Case& c : cases) {
    const std::string image = test::FixturePath(std::string(c.Image) + ".img");
    ASSERT_FALSE(image.empty()) << c.Image;
    // The copy lives until the end of the loop body, after the last command that reads it. With
    // nothing to wipe it gets an empty source and its file goes unused.
    const WipedCopy copy(c.Wiped.empty() ? std::string() : image, c.Wiped);
    if (!c.Wiped.empty()) {
      ASSERT_TRUE(copy.Ready());
    }
    const std::string disk = c.Wiped.empty() ? image : copy.Path();
    // The same --heads value goes to partitions and to list, since it affects the order of the
    // search and with it the number each volume gets.
    const test::CliResult found = RunCli("partitions --json " + c.Heads + disk);
    // The count must agree before the loop, because n serves both as the volume number given to
    // list and as the index into Starts.
    ASSERT_EQ(std::count(found.Out.begin(), found.Out.end(), '\n'),
              static_cast<std::ptrdiff_t>(c.Starts.size()))
        << found.Out;
    for (std::size_t n = 0; n < c.Starts.size(); ++n) {
      SCOPED_TRACE(std::string(c.Image) + (c.Wiped.empty() ? "" : " wiped") + " volume " +
                   std::to_string(n));
      const test::CliResult run =
          RunCli("list --partition " + std::to_string(n) + " --json " + c.Heads + disk);
      ASSERT_EQ(run.ExitCode, 0) << run.Err;
      const std::set<std::string> listed = JsonPaths(run.Out);
      // The manifest is looked up by start sector, so a volume numbered differently than expected
      // would show up as missing paths. Further listed items are allowed.
      for (const auto& entry : test::VolumeManifest(c.Image, c.Starts[n])) {
        EXPECT_TRUE(listed.contains(entry.ListedPath)) << entry.ListedPath << "\n" << run.Out;
      }
    }
  }
}

TEST(CliPartitions, CatReadsAFileOfAFoundVolume) {
  struct Case {
    const char* Image;
    int Partition;
    std::uint64_t Start;
    std::string Path;
  };
  const std::vector<Case> cases = {{"lost_aligned", 0, 2048, "/Documents/report.txt"},
                                   {"lost_ntfs_chs", 0, 63, "/readme.txt"},
                                   {"lost_aligned", 1, 36864, "/DOCS/REPORT.TXT"},
                                   {"lost_chs", 2, 192780, "/DOCS/REPORT.TXT"},
                                   {"lost_chs", 1, 96390, "/README.TXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Image) + " " + c.Path);
    const std::string disk = test::FixturePath(std::string(c.Image) + ".img");
    ASSERT_FALSE(disk.empty());
    std::string sha;
    for (const auto& line : test::ReadManifest(c.Image)) {
      // The start sector is matched along with the path because one manifest describes several
      // volumes of a disk. The note has to begin with it, and more text may follow.
      if (line.Path == c.Path && line.Note.find("start=" + std::to_string(c.Start)) == 0) {
        sha = line.Sha256;
      }
    }
    // Without this a path missing from the manifest would look like a wrong hash of the output.
    ASSERT_FALSE(sha.empty());
    // Manifest paths begin with a slash, which substr(1) takes off for cat.
    const test::CliResult run = RunCli("cat --partition " + std::to_string(c.Partition) + " " +
                                       disk + " " + c.Path.substr(1));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(test::Sha256Hex(std::vector<std::uint8_t>(run.Out.begin(), run.Out.end())), sha);
  }
}

TEST(CliPartitions, RecoverSavesAFoundVolume) {
  const std::string disk = test::FixturePath("lost_chs.img");
  ASSERT_FALSE(disk.empty());
  char folder[] = "/tmp/velmora-recover-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  // Number 2 is the volume at sector 192780, the third one found on this disk, which is why the
  // notes are filtered by that start below.
  const test::CliResult run = RunCli("recover --partition 2 " + disk + " --to " + folder);
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  int checked = 0;
  for (const auto& line : test::ReadManifest("lost_chs")) {
    // Live files are expected among the saved ones although --all is not given. Deleted entries
    // and those of the other volumes are left unchecked.
    if (line.Kind != "file" || line.State != "live" || line.Note != "start=192780") continue;
    const std::string saved = std::string(folder) + "/Undelete0" + line.Path;
    EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(saved)), line.Sha256) << saved;
    ++checked;
  }
  // Fails when no manifest line passed the filter, since the loop would then have compared
  // nothing.
  EXPECT_GT(checked, 0);
  EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
}

TEST(CliPartitions, BadRequestsSayWhyAndFail) {
  const std::string aligned = test::FixturePath("lost_aligned.img");
  ASSERT_FALSE(aligned.empty());
  // An NTFS boot sector with nothing behind it: found, but its $MFT cannot be read.
  std::vector<std::uint8_t> boot(512);
  {
    FILE* f = std::fopen(aligned.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 2048L * 512, SEEK_SET);
    ASSERT_EQ(std::fread(boot.data(), 1, boot.size(), f), boot.size());
    std::fclose(f);
  }
  // The sector read from the fixture goes to the same position, 2048, on an otherwise empty disk.
  WipedCopy lonely("", {}, boot, 2048);
  ASSERT_TRUE(lonely.Ready());
  // Grows the file to 40,000 sectors, or 20,480,000 bytes. The added part reads as zeros, so there
  // is space behind the boot sector but no file system data.
  ASSERT_EQ(::truncate(lonely.Path().c_str(), 40000L * 512), 0);

  struct Case {
    std::string Args;
    int Exit;
    std::string Says;
  };
  // Exit code 1 stands for a disk or volume that cannot be used, 2 for an argument refused.
  // lost_aligned holds volumes 0 and 1, so 2 is the first number that does not exist.
  const std::vector<Case> cases = {
      {"list --partition 2 " + aligned, 1, "No lost logical drive 2 was found"},
      {"list --partition 0 " + lonely.Path(), 1,
       "Logical drive is severely corrupted, unable\nto process drive. Please contact support."},
      {"partitions /nonexistent/disk.img", 1, "Failed to open drive."},
      {"partitions --heads 0 " + aligned, 2, "--heads"},
      {"partitions --heads 256 " + aligned, 2, "--heads"},
      {"list --partition -1 " + aligned, 2, "--partition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args);
    const test::CliResult run = RunCli(c.Args);
    EXPECT_EQ(run.ExitCode, c.Exit) << run.Err;
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
  }
}

// With 63 sectors to a track, 16 heads make cylinders of 1,008 sectors. Neither 2048 nor 36864 is
// a multiple of that, but both are multiples of 2048, so these volumes must be found whatever the
// head count.
TEST(CliPartitions, OtherHeadCountsStillMeetTheBoundaries) {
  const std::string disk = test::FixturePath("lost_aligned.img");
  ASSERT_FALSE(disk.empty());
  const test::CliResult run = RunCli("partitions --heads 16 --json " + disk);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("\"startSector\": 2048, "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\"startSector\": 36864, "), std::string::npos) << run.Out;
}

}  // namespace
}  // namespace velmora
