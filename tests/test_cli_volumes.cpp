// The volumes command and --volume: what a script sees on a disk image with a partition table.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "test_support.h"

namespace velmora {
namespace {

using test::RunCli;

// Gathers the path of each JSON line in a set, so order and repeats don't matter to callers. The
// text is taken as it stands in the JSON, with no unescaping, which suits paths that hold no
// quotes or backslashes.
std::set<std::string> JsonPaths(const std::string& out) {
  std::set<std::string> paths;
  std::istringstream lines(out);
  std::string line;
  const std::string key = "{\"path\": \"";
  while (std::getline(lines, line)) {
    // With start position 0, rfind can match only at the front of the line, so this is a
    // starts-with test.
    if (line.rfind(key, 0) != 0) continue;
    // The search for the closing quote begins past the key, which itself ends in a quote. The key
    // is 10 characters long: for {"path": "A.TXT" the closing quote is at 15, and 15 - 10 gives
    // the 5 characters of the name.
    paths.insert(line.substr(key.size(), line.find('"', key.size()) - key.size()));
  }
  return paths;
}

TEST(CliVolumes, ListsTheTableWithNumbers) {
  const std::string disk = test::FixturePath("table_mbr.img");
  const test::CliResult run = RunCli("volumes " + disk);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::istringstream lines(run.Out);
  std::string line;
  std::vector<std::string> starts;
  while (std::getline(lines, line)) starts.push_back(line.substr(0, line.find("  serial")));
  // Logical partitions count from 5 however few primary ones there are, so 5 follows 2. Sizes are
  // in units of 1024 * 1024 bytes: 66000 sectors of 512 bytes are 33792000 bytes, shown as 32.23
  // MB.
  EXPECT_EQ(starts, (std::vector<std::string>{"1  FAT16  32.23 MB", "2  NTFS  8.00 MB",
                                              "5  FAT  4.00 MB", "6  Linux  4.00 MB"}))
      << run.Out;
  EXPECT_NE(run.Out.find("serial 5A5A0003  start 2048  total 66000  type FAT16\n"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Err.find("4 volume(s) in the mbr partition table."), std::string::npos) << run.Err;
}

TEST(CliVolumes, JsonLinesOfAGpt) {
  const test::CliResult run = RunCli("volumes --json " + test::FixturePath("table_gpt.img"));
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // Matched through the closing brace and newline, so a field added, dropped or moved after
  // "number" fails here.
  EXPECT_NE(run.Out.find("{\"number\": 2, \"fileSystem\": \"FAT16\", \"readable\": true, "
                         "\"startSector\": 18432, \"totalSectors\": 66000, \"size\": 33792000, "
                         "\"serial\": \"5A5A0005\", \"type\": \"Microsoft basic data\", "
                         "\"name\": \"Second\", \"clipped\": false, \"imageFormat\": \"raw\", "
                         "\"storedMd5\": null, \"storedSha1\": null}\n"),
            std::string::npos)
      << run.Out;
  // One line per volume and nothing else on standard output, or a script reading line by line
  // would trip.
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 2);
}

TEST(CliVolumes, AVolumeImageHasNone) {
  const test::CliResult run = RunCli("volumes " + test::FixturePath("fat16.img"));
  // Having no table is an answer, not a failure: a script gets exit code 0 and no lines, and the
  // explanation goes to standard error.
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("holds no partition table"), std::string::npos) << run.Err;
}

TEST(CliVolumes, ListWithoutVolumeNamesTheChoices) {
  const test::CliResult run = RunCli("list " + test::FixturePath("table_mbr.img"));
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Out, "");
  // The Linux volume is offered too, although list refuses to read it.
  for (const char* choice :
       {"--volume 1  FAT16", "--volume 2  NTFS", "--volume 5  FAT", "--volume 6  Linux"}) {
    EXPECT_NE(run.Err.find(choice), std::string::npos) << run.Err;
  }
}

TEST(CliVolumes, ListVolumeFindsWhatTheManifestHolds) {
  // The number goes to the command and the start sector picks the manifest entries, so a volume
  // numbered wrongly would list the wrong paths.
  const std::vector<std::tuple<const char*, int, std::uint64_t>> cases = {{"table_mbr", 1, 2048},
                                                                          {"table_mbr", 2, 69632},
                                                                          {"table_gpt", 1, 2048},
                                                                          {"table_gpt", 2, 18432}};
  for (const auto& [name, number, start] : cases) {
    SCOPED_TRACE(std::string(name) + " " + std::to_string(number));
    const test::CliResult run = RunCli("list --all --json --volume " + std::to_string(number) +
                                       " " + test::FixturePath(std::string(name) + ".img"));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::set<std::string> listed = JsonPaths(run.Out);
    // Checked one way only: each manifest entry must be listed, but further listed paths are
    // allowed.
    for (const auto& entry : test::VolumeManifest(name, start)) {
      EXPECT_TRUE(listed.contains(entry.ListedPath)) << entry.ListedPath << "\n" << run.Out;
    }
  }
}

TEST(CliVolumes, CatAndRecoverTakeVolume) {
  const std::string disk = test::FixturePath("table_gpt.img");
  const auto lines = test::VolumeManifest("table_gpt", 18432);
  const test::CliResult cat = RunCli("cat --all --volume 2 " + disk + " DOCS/REPORT.TXT");
  ASSERT_EQ(cat.ExitCode, 0) << cat.Err;
  // Without this flag the test would pass with nothing compared if the manifest had no such path.
  bool compared = false;
  for (const auto& entry : lines) {
    if (entry.ListedPath != "DOCS/REPORT.TXT") continue;
    EXPECT_EQ(test::Sha256Hex(std::vector<std::uint8_t>(cat.Out.begin(), cat.Out.end())),
              entry.Line.Sha256);
    compared = true;
  }
  EXPECT_TRUE(compared);
  const test::CliResult none = RunCli("recover --volume 7 " + disk + " --to /tmp");
  EXPECT_NE(none.ExitCode, 0);
  EXPECT_NE(none.Err.find("has no volume 7"), std::string::npos) << none.Err;
}

// The logical FAT12 is read like the others; the Linux partition is refused.
TEST(CliVolumes, TheFat12IsReadAndTheLinuxVolumeRefused) {
  const std::string disk = test::FixturePath("table_mbr.img");
  const test::CliResult fat12 = RunCli("list --all --volume 5 " + disk);
  EXPECT_EQ(fat12.ExitCode, 0) << fat12.Err;
  const test::CliResult listed = RunCli("volumes --json " + disk);
  EXPECT_NE(listed.Out.find("\"number\": 5, \"fileSystem\": \"FAT\", \"readable\": true"),
            std::string::npos)
      << listed.Out;
  // Exit code 1, not the 2 of a missing or wrong choice: the volume exists but can't be read.
  EXPECT_EQ(RunCli("list --volume 6 " + disk).ExitCode, 1);
  // Volume 1 can be listed by itself, so it is the added --partition that makes this fail.
  EXPECT_NE(RunCli("list --volume 1 --partition 0 " + disk).ExitCode, 0);
}

// An image without a table counts as a single volume, so --volume 1 is accepted there and a higher
// number is a wrong choice.
TEST(CliVolumes, AVolumeImageIsVolumeOne) {
  const std::string image = test::FixturePath("fat16.img");
  EXPECT_EQ(RunCli("list --volume 1 " + image).ExitCode, 0);
  const test::CliResult two = RunCli("list --volume 2 " + image);
  EXPECT_EQ(two.ExitCode, 2);
  EXPECT_NE(two.Err.find("holds no partition table"), std::string::npos) << two.Err;
}

// Unlike list, partitions needs no --volume on a disk with a table; one run must report the starts
// of both volume 1 and volume 2.
TEST(CliVolumes, TheSweepStillReadsTheWholeDisk) {
  const test::CliResult run = RunCli("partitions --json " + test::FixturePath("table_mbr.img"));
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("\"startSector\": 2048"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\"startSector\": 69632"), std::string::npos) << run.Out;
}

}  // namespace
}  // namespace velmora
