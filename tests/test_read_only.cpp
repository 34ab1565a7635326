// The source is never written: every reading command, over every fixture image, leaves the
// image byte for byte as it was, and opens it without write access. The image copy is made
// read-only; as root (whom file modes do not stop) the commands run as the user nobody, and where
// strace is there every open of the image is checked for O_RDONLY as well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FixtureImages() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(VELMORA_FIXTURE_DIR, error)) {
    if (entry.path().extension() == ".img") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the program as the user nobody when we are root and nobody can run it; empty otherwise.
std::string AsAnotherUser() {
  if (::geteuid() != 0) return {};
  const std::string setpriv = "setpriv --reuid=65534 --regid=65534 --clear-groups --";
  const std::string probe = setpriv + " " + VELMORA_CLI + " --help >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0 ? setpriv : std::string();
}

// The first file that `list --json` (with `options`) prints, or empty.
std::string FirstFile(const std::string& options, const std::string& image, bool wantLive) {
  const test::CliResult run = test::RunCli("list --json " + options + " " + Quote(image));
  static const std::regex kLine(R"re("path": "([^"\\]*)".*"folder": false, "deleted": (true|false))re");
  std::stringstream lines(run.Out);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, kLine) && (m[2] == "false") == wantLive) return m[1];
  }
  return {};
}

// Every open of `image` in an strace log, with its flags; the open calls that could write.
std::vector<std::string> WritingOpens(const std::string& log, const std::string& image) {
  std::vector<std::string> bad;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("\"" + image + "\"") == std::string::npos) continue;
    const bool writes = line.find("O_WRONLY") != std::string::npos ||
                        line.find("O_RDWR") != std::string::npos ||
                        line.find("O_CREAT") != std::string::npos ||
                        line.find("O_TRUNC") != std::string::npos ||
                        line.find("truncate(") != std::string::npos ||
                        line.find("O_RDONLY") == std::string::npos;
    if (writes) bad.push_back(line);
  }
  return bad;
}

class ReadOnlySource : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    char dirName[] = "/tmp/velmora-readonly-XXXXXX";
    ASSERT_NE(::mkdtemp(dirName), nullptr);
    dir_ = dirName;
    ::chmod(dir_.c_str(), 0755);  // nobody must reach the image
    image_ = dir_ + "/" + GetParam();
    fs::copy_file(test::FixturePath(GetParam()), image_);
    ASSERT_EQ(::chmod(image_.c_str(), 0444), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string dir_;
  std::string image_;
};

TEST_P(ReadOnlySource, EveryCommandLeavesTheImageAsItWasAndOpensItReadOnly) {
  const std::string before = test::Sha256Hex(test::ReadWholeFile(image_));
  const std::string user = AsAnotherUser();
  const bool strace = test::HasTool("strace");
  if (::geteuid() == 0 && user.empty() && !strace) {
    GTEST_SKIP() << "running as root, and neither setpriv to another user nor strace works";
  }

  std::vector<std::string> commands = {"list " + Quote(image_),
                                       "list --all --json " + Quote(image_)};
  if (const std::string deleted = FirstFile("", image_, false); !deleted.empty()) {
    commands.push_back("cat " + Quote(image_) + " " + Quote(deleted));
  }
  if (const std::string live = FirstFile("--all", image_, true); !live.empty()) {
    commands.push_back("cat --all " + Quote(image_) + " " + Quote(live));
  }

  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const std::string log = dir_ + "/strace.log";
    std::string launcher = user;
    if (strace) launcher = "strace -f -qq -e trace=open,openat,creat,truncate -o " + log + " " + user;
    const test::CliResult run = test::RunCli(command, launcher);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    if (strace) {
      EXPECT_EQ(WritingOpens(log, image_), std::vector<std::string>{});
      std::ifstream in(log);
      EXPECT_TRUE(in.good());
    }
  }
  EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(image_)), before);
}

INSTANTIATE_TEST_SUITE_P(Images, ReadOnlySource, ::testing::ValuesIn(FixtureImages()),
                         [](const auto& image) {
                           std::string name = image.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace velmora
