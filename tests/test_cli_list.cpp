// `velmora-undelete-cli list` as a user runs it: output formats, messages and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace velmora {
namespace {

using test::RunCli;

TEST(CliList, TextTreeOfTheSampleImage) {
  const test::CliResult run = RunCli("list " + test::FixturePath("sample.img"));
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Accessed, created (ISO dates), modified to the minute.
  EXPECT_NE(run.Out.find("Documents/\t\tlive\t2025-06-14\t2025-06-14\t2025-06-14 00:00\n"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("  Letter to Grandma.txt\t545\tdeleted\t2025-06-14\t2025-06-14\t"
                         "2025-06-14 00:00\n"),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(run.Out.find("Welcome.txt"), std::string::npos);  // live files only with --all
  EXPECT_NE(run.Err.find("file(s) and"), std::string::npos);
  // Not a terminal: no progress bar on standard error.
  EXPECT_EQ(run.Err.find('%'), std::string::npos);
}

TEST(CliList, VersionOfTheProgramInVersionAndHelp) {
  const test::CliResult version = RunCli("--version");
  EXPECT_EQ(version.ExitCode, 0) << version.Err;
  EXPECT_EQ(version.Out, std::string("velmora-undelete-cli ") + VELMORA_VERSION + "\n");
  const test::CliResult help = RunCli("--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find(std::string("Velmora Undelete ") + VELMORA_VERSION + ":"),
            std::string::npos)
      << help.Out;
  EXPECT_NE(help.Out.find("--version"), std::string::npos) << help.Out;
}

// Paths are matched as the volume compares names: without case on FAT, exactly on NTFS.
TEST(CliList, CatMatchesNamesAsTheFileSystemDoes) {
  struct Case {
    std::string image;
    std::string path;
    bool found;
  };
  const std::vector<Case> cases = {
      {"sample.img", "Documents/Letter to Grandma.txt", true},
      {"sample.img", "documents/LETTER TO GRANDMA.TXT", true},
      {"sample.img", "DOCUMENTS/letter to grandma.txt", true},
      {"sample.img", "Documents/Letter to Grandma.tx", false},
      {"sample.img", "Documents/*.txt", false},  // cat takes no patterns
      {"ntfs.img", "dates/fixed_dates.txt", true},
      {"ntfs.img", "DATES/fixed_dates.txt", false},
  };
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image + " " + c.path);
    const test::CliResult run =
        RunCli("cat --all " + test::FixturePath(c.image) + " '" + c.path + "'");
    EXPECT_EQ(run.ExitCode, c.found ? 0 : 1) << run.Err;
    EXPECT_EQ(!run.Out.empty(), c.found);
    if (c.found && c.image == "sample.img") {
      if (expected.empty()) expected = run.Out;
      EXPECT_EQ(run.Out, expected);
      EXPECT_EQ(run.Out.size(), 545u);
    }
  }
}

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
  EXPECT_NE(
      run.Out.find("\"streamId\": 0, \"created\": \"2025-06-14\", \"accessed\": \"2025-06-14\", "
                   "\"modified\": \"2025-06-14T00:00:00Z\", \"condition\": \"live\"}\n"),
      std::string::npos);
  // Folders have no condition.
  EXPECT_NE(
      run.Out.find(
          "\"folder\": true, \"deleted\": true, \"key\": 6, \"parentKey\": 1, \"streamId\": 0, "
          "\"created\": \"2025-06-14\", \"accessed\": \"2025-06-14\", \"modified\": "
          "\"2025-06-14T00:00:00Z\"}\n"),
      std::string::npos);
  // One object per line, every one with the same keys.
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = run.Out.find('\n', at)) != std::string::npos; ++at) ++lines;
  std::size_t objects = 0;
  for (std::size_t at = 0; (at = run.Out.find("{\"path\": ", at)) != std::string::npos; ++at)
    ++objects;
  EXPECT_EQ(lines, objects);
  EXPECT_GT(lines, 10u);
}

TEST(CliList, BadSourcesAndArguments) {
  const std::string message =
      "Failed to open drive.\nPlease use \"Search lost partitions\" option.";
  const std::string head = "Error: Failed to open drive.\n";
  struct Case {
    std::string args;
    int exitCode;
    std::string inError;
  };
  char blank[] = "/tmp/velmora-blank-XXXXXX";
  const int fd = ::mkstemp(blank);
  ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
  ::close(fd);
  const std::vector<Case> cases = {
      // A source that cannot be opened is no case for the lost-partition search.
      {"list /no/such/image", 1, head + "No such file or directory\n"},
      {"list /tmp", 1, head + "Is a directory\n"},
      {std::string("list ") + blank, 1, message + "\nNo FAT or NTFS boot sector was found.\n"},
      {"list", 2, "SOURCE is required"},
      {"list --bogus " + test::FixturePath("sample.img"), 2, "Usage"},
      {"frobnicate", 2, "Usage"},
  };
  for (const auto& c : cases) {
    const test::CliResult run = RunCli(c.args);
    EXPECT_EQ(run.ExitCode, c.exitCode) << c.args << "\n" << run.Err;
    EXPECT_NE(run.Err.find(c.inError), std::string::npos) << c.args << "\n" << run.Err;
    EXPECT_TRUE(run.Out.empty()) << c.args;
  }
  ::unlink(blank);
}

// Names no tool writes, patched into the long names of a real image: what list prints for each,
// and that cat and recover --select take that text back.
class CliEscapedNames : public ::testing::Test {
 protected:
  struct Case {
    std::u16string Stem;  // 13 units; the name is Stem + ".txt"
    std::string Printed;  // what list prints for the name
  };
  static const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {u"\x1b]0;pwned\x07xyz", "\\x1b]0;pwned\\x07xyz.txt"},  // sets a terminal's title
        {u"a\nb\tc\rd\x7f"
         u"efghi",
         "a\\nb\\tc\\rd\\x7fefghi.txt"},  // splits or forges records
        {u"dir/evil\\name", "dir\\x2fevil\\\\name.txt"},
        {u"\xD800x\xDC00\xD83D\xDE00ok\x9b"
         u"abcde",
         "\\uD800x\\uDC00\U0001F600ok\\u009Babcde.txt"},
        {u"  two spaces!", "\\x20 two spaces!.txt"},  // would pass for an indented child
    };
    return cases;
  }
  void SetUp() override {
    VELMORA_REQUIRE_TOOLS("mkfs.vfat", "mcopy");
    char folder[] = "/tmp/velmora-names-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    dir = folder;
    image = dir + "/names.img";
    std::vector<std::u16string> stems;
    for (const Case& c : Cases()) stems.push_back(c.Stem);
    ASSERT_TRUE(test::MakeFatImageWithNames(image, stems));
  }
  void TearDown() override {
    if (!dir.empty()) static_cast<void>(std::system(("rm -rf '" + dir + "'").c_str()));
  }
  std::string dir;
  std::string image;
};

TEST_F(CliEscapedNames, ListEscapesAndCatTakesThePrintedPathBack) {
  const test::CliResult list = RunCli("list --all '" + image + "'");
  ASSERT_EQ(list.ExitCode, 0) << list.Err;
  EXPECT_EQ(list.Out.find('\x1b'), std::string::npos);
  // One line per item, every one with its five tabs.
  std::size_t lines = 0;
  std::size_t tabs = 0;
  for (const char c : list.Out) {
    lines += c == '\n';
    tabs += c == '\t';
  }
  EXPECT_EQ(lines, Cases().size()) << list.Out;
  EXPECT_EQ(tabs, 5 * Cases().size()) << list.Out;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    const Case& c = Cases()[i];
    EXPECT_NE(("\n" + list.Out).find("\n" + c.Printed + "\t7\tlive\t"), std::string::npos)
        << c.Printed << "\n"
        << list.Out;
    const test::CliResult cat = RunCli("cat --all '" + image + "' '" + c.Printed + "'");
    EXPECT_EQ(cat.ExitCode, 0) << c.Printed << ": " << cat.Err;
    EXPECT_EQ(cat.Out, "file " + std::to_string(i) + "\n") << c.Printed;
  }
}

TEST_F(CliEscapedNames, RecoverSelectsByThePrintedPath) {
  const std::string out = dir + "/out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  std::string selects;
  for (const std::size_t i : {std::size_t{2}, std::size_t{3}}) {
    selects += " --select '" + Cases()[i].Printed + "'";
  }
  const test::CliResult run = RunCli("recover --all '" + image + "' --to '" + out + "'" + selects);
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // Saved under the names a folder takes: "/" becomes "_", an unpaired surrogate U+FFFD.
  std::vector<std::string> saved;
  for (const auto& entry : std::filesystem::directory_iterator(out + "/Undelete0")) {
    saved.push_back(entry.path().filename().string());
  }
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved,
            (std::vector<std::string>{"dir_evil\\name.txt",
                                      "\xEF\xBF\xBDx\xEF\xBF\xBD\U0001F600ok\u009Babcde.txt"}));
}

TEST_F(CliEscapedNames, PathsThatMatchNothingOrDoNotParseAreToldEscaped) {
  struct Bad {
    std::string Args;
    int ExitCode;
    std::string Message;
  };
  const std::vector<Bad> cases = {
      // As typed before: a raw "/" is a separator and a lone backslash starts no escape.
      {"cat --all IMAGE 'dir/evil\\\\name.txt'", 1, "dir/evil\\\\name.txt: no such item"},
      {"cat --all IMAGE 'x\\q'", 2, "x\\\\q: a backslash starts an escape"},
      {"cat --all IMAGE 'x\\x4'", 2, "x\\\\x4: a backslash starts an escape"},
      {"cat --all IMAGE \"$(printf 'gone\\033[2J')\"", 1, "gone\\x1b[2J: no such item"},
      {"cat --all IMAGE 'gone\\x1b'", 1, "gone\\x1b: no such item"},
      {"recover --all IMAGE --to /tmp --select 'gone\\n'", 2, "Nothing was found at gone\\n "},
      {"recover --all IMAGE --to /tmp --select 'a\\'", 2, "a\\\\: a backslash starts an escape"},
  };
  for (const Bad& c : cases) {
    std::string args = c.Args;
    args.replace(args.find("IMAGE"), 5, "'" + image + "'");
    const test::CliResult run = RunCli(args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Args << ": " << run.Err;
    EXPECT_EQ(run.Err.find('\x1b'), std::string::npos) << c.Args;
  }
}

// The warnings about content that could not be read name the file as list does: the image is cut
// in front of the first file's data.
TEST_F(CliEscapedNames, IncompleteContentWarningsEscapeTheName) {
  const std::vector<std::uint8_t> bytes = test::ReadWholeFile(image);
  const std::string data = "file 0\n";
  const auto at = std::search(bytes.begin(), bytes.end(), data.begin(), data.end());
  ASSERT_NE(at, bytes.end());
  std::filesystem::resize_file(image, static_cast<std::uintmax_t>(at - bytes.begin()));
  const test::CliResult cat = RunCli("cat --all '" + image + "' '" + Cases()[0].Printed + "'");
  EXPECT_EQ(cat.ExitCode, 3) << cat.Err;
  EXPECT_NE(cat.Err.find("Warning: " + Cases()[0].Printed + " is incomplete"), std::string::npos)
      << cat.Err;
  const std::string out = dir + "/out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  const test::CliResult recover = RunCli("recover --all '" + image + "' --to '" + out +
                                         "' --select '" + Cases()[1].Printed + "'");
  EXPECT_EQ(recover.ExitCode, 3) << recover.Err;
  // The name as the destination holds it, with its control characters escaped.
  EXPECT_NE(
      recover.Err.find("Warning: " + out + "/Undelete0/a\\nb\\tc\\rd\\x7fefghi.txt is incomplete"),
      std::string::npos)
      << recover.Err;
  EXPECT_EQ(cat.Err.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace velmora
