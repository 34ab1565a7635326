// `velmora-undelete-cli list` as a user runs it: output formats, messages and exit codes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "test_support.h"

namespace velmora {
namespace {

using test::RunCli;

// Whole rows are matched, tabs and newline included: a folder leaves its size column empty, hence
// the two tabs after its name, and children are indented by two spaces.
TEST(CliList, TextTreeOfTheSampleImage) {
  const test::CliResult run = RunCli("list " + test::FixturePath("sample.img"));
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("Documents/\t\tlive\t06-14-2025\t06-14-2025\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  Letter to Grandma.txt\t545\tdeleted\t06-14-2025\t06-14-2025\n"),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(run.Out.find("Welcome.txt"), std::string::npos);  // live files only with --all
  EXPECT_NE(run.Err.find("file(s) and"), std::string::npos);
  // Not a terminal: no progress bar on standard error.
  EXPECT_EQ(run.Err.find('%'), std::string::npos);
}

// The expected strings are raw text, so key order and spacing are part of what is checked. Created
// and accessed are plain days, while modified also carries a time.
TEST(CliList, JsonLinesWithAllEntries) {
  const test::CliResult run = RunCli("list --all --json " + test::FixturePath("sample.img"));
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("{\"path\": \"Welcome.txt\", \"name\": \"Welcome.txt\", \"size\": "),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("{\"path\": \"Documents/Letter to Grandma.txt\", \"name\": \"Letter to "
                         "Grandma.txt\", \"size\": 545, \"folder\": false, \"deleted\": true, "
                         "\"key\": "),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("\"streamId\": 0, \"created\": \"2025-06-14\", \"accessed\": \"2025-06-14\", "
                         "\"modified\": \"2025-06-14T00:00:00Z\", \"condition\": \"live\"}\n"),
            std::string::npos);
  // Folders have no condition.
  EXPECT_NE(run.Out.find("\"folder\": true, \"deleted\": true, \"key\": 6, \"parentKey\": 1, \"streamId\": 0, "
                         "\"created\": \"2025-06-14\", \"accessed\": \"2025-06-14\", \"modified\": "
                         "\"2025-06-14T00:00:00Z\"}\n"),
            std::string::npos);
  // One object per line, every one with the same keys.
  std::size_t lines = 0;
  // Stepping past each match is what ends the loop; without it find would return the same position
  // forever.
  for (std::size_t at = 0; (at = run.Out.find('\n', at)) != std::string::npos; ++at) ++lines;
  std::size_t objects = 0;
  for (std::size_t at = 0; (at = run.Out.find("{\"path\": ", at)) != std::string::npos; ++at) ++objects;
  EXPECT_EQ(lines, objects);
  // Empty output would pass the equality above as 0 == 0, so a minimum number of entries is needed
  // too.
  EXPECT_GT(lines, 10u);
}

TEST(CliList, BadSourcesAndArguments) {
  const std::string message = "Failed to open drive.\nPlease use \"Search lost partitions\" option.";
  struct Case {
    std::string args;
    int exitCode;
    std::string inError;
  };
  char blank[] = "/tmp/velmora-blank-XXXXXX";
  const int fd = ::mkstemp(blank);
  // Growing the new file gives 1,048,576 zero bytes: it opens and reads normally but holds no
  // volume, so its case expects the message without a system error line.
  ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
  ::close(fd);
  // Exit code 1 goes with a source that cannot be used, 2 with arguments that cannot be
  // understood.
  const std::vector<Case> cases = {
      {"list /no/such/image", 1, message + "\nNo such file or directory"},
      {"list /tmp", 1, message + "\nIs a directory"},
      {std::string("list ") + blank, 1, message},
      {"list", 2, "SOURCE is required"},
      {"list --bogus " + test::FixturePath("sample.img"), 2, "Usage"},
      {"frobnicate", 2, "Usage"},
  };
  for (const auto& c : cases) {
    const test::CliResult run = RunCli(c.args);
    EXPECT_EQ(run.ExitCode, c.exitCode) << c.args << "\n" << run.Err;
    EXPECT_NE(run.Err.find(c.inError), std::string::npos) << c.args << "\n" << run.Err;
    // Errors must leave standard output empty, so a script reading it never takes a message for an
    // entry.
    EXPECT_TRUE(run.Out.empty()) << c.args;
  }
  ::unlink(blank);
}

}  // namespace
}  // namespace velmora
