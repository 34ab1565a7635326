// The source is never written: every reading command, over every fixture image, leaves the
// image byte for byte as it was, and opens it without write access. The image copy is made
// read-only; as root (whom file modes do not stop) the commands run as the user nobody, and where
// strace is there every open of the image is checked for O_RDONLY as well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Every committed image (NAME.img.gz), by the name the build unpacks it under: one the build
// left out fails in FixturePath rather than going untested.
std::vector<std::string> FixtureImages() {
  std::vector<std::string> names;
  for (const char* folder : {VELMORA_MANIFEST_DIR, VELMORA_SAMPLE_DIR}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".img.gz")) names.push_back(name.substr(0, name.size() - 3));
    }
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
std::string FirstFile(const std::string& options, const std::string& source, bool wantLive) {
  const test::CliResult run = test::RunCli("list --json " + options + " " + source);
  static const std::regex kLine(
      R"re("path": "([^"\\]*)".*"folder": false, "deleted": (true|false))re");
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
    const bool writes =
        line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos ||
        line.find("O_CREAT") != std::string::npos || line.find("O_TRUNC") != std::string::npos ||
        line.find("truncate(") != std::string::npos || line.find("O_RDONLY") == std::string::npos;
    if (writes) bad.push_back(line);
  }
  return bad;
}

// SHA-256 of a file; sha256sum when it is there (the disk images are large, and the sanitizer
// build hashes slowly).
std::string FileSha256(const std::string& path) {
  if (test::HasTool("sha256sum")) {
    FILE* pipe = ::popen(("sha256sum " + Quote(path)).c_str(), "r");
    char hex[65] = {};
    const bool ok = pipe && std::fread(hex, 1, 64, pipe) == 64;
    if (pipe) ::pclose(pipe);
    if (ok) return hex;
  }
  return test::Sha256Hex(test::ReadWholeFile(path));
}

// Disk images hold lost partitions rather than a volume at sector 0; their manifests name each
// item's volume by its start sector.
bool IsDiskImage(const std::string& image) {
  const auto lines = test::ReadManifest(image.substr(0, image.size() - 4));
  return std::any_of(lines.begin(), lines.end(), [](const test::ManifestLine& l) {
    return l.Note.find("start=") != std::string::npos;
  });
}

// Volumes the engine does not read: every command refuses them, and still only reads.
bool IsUnsupported(const std::string& image) {
  const auto lines = test::ReadManifest(image.substr(0, image.size() - 4));
  return std::any_of(lines.begin(), lines.end(), [](const test::ManifestLine& l) {
    return l.Note.find("unsupported") != std::string::npos;
  });
}

class ReadOnlySource : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string pattern = fs::path(VELMORA_FIXTURE_DIR).parent_path().string() + "/readonly-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ::chmod(dir_.c_str(), 0755);  // nobody must reach the image
    image_ = dir_ + "/" + GetParam();
    const std::string fixture = test::FixturePath(GetParam());
    ASSERT_FALSE(fixture.empty());
    // A hard link where the file system allows it: the disk images are large.
    if (::link(fixture.c_str(), image_.c_str()) != 0) fs::copy_file(fixture, image_);
    struct stat st {};
    ASSERT_EQ(::stat(image_.c_str(), &st), 0);
    mode_ = st.st_mode & 07777;
    ASSERT_EQ(::chmod(image_.c_str(), 0444), 0);
    destination_ = dir_ + "/saved";
    fs::create_directory(destination_);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(destination_.c_str(), 65534, 65534), 0);
    }
  }
  void TearDown() override {
    ::chmod(image_.c_str(), mode_);  // the link shares the fixture's mode
    fs::remove_all(dir_);
  }

  std::string dir_;
  std::string image_;
  std::string destination_;
  mode_t mode_ = 0644;
};

TEST_P(ReadOnlySource, EveryCommandLeavesTheImageAsItWasAndOpensItReadOnly) {
  const std::string before = FileSha256(image_);
  const std::string user = AsAnotherUser();
  const bool strace = test::HaveOracles({"strace"});
  // Root whom setpriv cannot make another user (a container without that right), and no strace:
  // nothing here can tell a read-only open from one that could write.
  if (::geteuid() == 0 && user.empty() && !strace) {
    GTEST_SKIP() << "running as root, and neither setpriv to another user nor strace works";
  }

  // One volume at sector 0, or the volumes the partition sweep finds on a disk.
  std::vector<std::string> sources;
  std::vector<std::string> commands = {"partitions " + Quote(image_)};
  if (IsDiskImage(GetParam())) {
    const test::CliResult found = test::RunCli("partitions " + Quote(image_));
    static const std::regex kDrive(R"(Lost logical drive (\d+))");
    for (std::sregex_iterator it(found.Out.begin(), found.Out.end(), kDrive), end; it != end;
         ++it) {
      sources.push_back("--partition " + (*it)[1].str() + " " + Quote(image_));
    }
    EXPECT_EQ(sources.empty(), IsUnsupported(GetParam())) << found.Out << found.Err;
  } else {
    sources.push_back(Quote(image_));
  }
  // Where the listing holds no file to save, recover says so with exit 1.
  std::set<std::string> nothingToRecover;
  for (const std::string& source : sources) {
    commands.push_back("list " + source);
    commands.push_back("list --all --json " + source);
    const std::string deleted = FirstFile("", source, false);
    if (!deleted.empty()) commands.push_back("cat " + source + " " + Quote(deleted));
    const std::string live = FirstFile("--all", source, true);
    if (!live.empty()) commands.push_back("cat --all " + source + " " + Quote(live));
    commands.push_back("recover --yes --to " + Quote(destination_) + " " + source);
    commands.push_back("recover --yes --all --zip --to " + Quote(destination_) + " " + source);
    if (!IsUnsupported(GetParam())) {
      // A lost partition's listing holds its live files too.
      if (deleted.empty() && FirstFile("", source, true).empty()) {
        nothingToRecover.insert(commands.end()[-2]);
      }
      if (deleted.empty() && live.empty()) nothingToRecover.insert(commands.back());
    }
  }

  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const std::string log = dir_ + "/strace.log";
    std::string launcher = user;
    if (strace) {
      // LeakSanitizer cannot run under ptrace; the other command-line tests check for leaks.
      launcher =
          "env ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" strace -f -qq -e "
          "trace=open,openat,creat,truncate -o " +
          log + " " + user;
    }
    const test::CliResult run = test::RunCli(command, launcher);
    const bool refused = (IsUnsupported(GetParam()) && command.rfind("partitions", 0) != 0) ||
                         nothingToRecover.contains(command);
    EXPECT_EQ(run.ExitCode, refused ? 1 : 0) << run.Err;
    if (strace) {
      std::ifstream in(log);
      EXPECT_TRUE(in.good());
      EXPECT_EQ(WritingOpens(log, image_), std::vector<std::string>{});
    }
  }
  EXPECT_EQ(FileSha256(image_), before);
}

// The image libraries open every file of a container read-only: segments, extents and parents.
TEST(ReadOnlyContainers, EveryImageLibraryOpensItsFilesReadOnly) {
  VELMORA_REQUIRE_TOOLS("strace", "split");
  std::string pattern = fs::path(VELMORA_FIXTURE_DIR).parent_path().string() + "/readonly-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  struct Remove {
    std::string Dir;
    ~Remove() {
      std::error_code error;
      fs::remove_all(Dir, error);
    }
  } remove{dir};
  const std::string formats = std::string(VELMORA_FIXTURE_DIR) + "/formats/";
  for (const char* name : {"mbr.E01", "ntfs4k.E01", "ntfs4k.E02", "ntfs4k.E03", "mbr_split.vmdk",
                           "mbr_split-s001.vmdk", "mbr.vmdk", "mbr_child.vmdk", "gpt.vhd",
                           "gpt.vhdx", "gpt.qcow2", "gpt_child.qcow2"}) {
    fs::copy_file(formats + name, dir + "/" + name);
  }
  fs::copy_file(formats + "mbr.vmdk", dir + "/renamed.vmdk");  // read through a pool of our own
  ASSERT_EQ(std::system(("split -b 20000000 " + Quote(test::FixturePath("table_mbr.img")) + " " +
                         Quote(dir + "/disk."))
                            .c_str()),
            0);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files.push_back(entry.path().string());
    fs::permissions(entry.path(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"mbr.E01", {"mbr.E01"}},
      {"ntfs4k.E01", {"ntfs4k.E01", "ntfs4k.E02", "ntfs4k.E03"}},
      {"mbr_split.vmdk", {"mbr_split.vmdk", "mbr_split-s001.vmdk"}},
      {"mbr_child.vmdk", {"mbr_child.vmdk", "mbr.vmdk"}},
      {"renamed.vmdk", {"renamed.vmdk"}},
      {"gpt.vhd", {"gpt.vhd"}},
      {"gpt.vhdx", {"gpt.vhdx"}},
      {"gpt_child.qcow2", {"gpt_child.qcow2", "gpt.qcow2"}},
      {"disk.aa", {"disk.aa", "disk.ab", "disk.ac"}}};
  const std::string log = dir + "/strace.log";
  const std::string launcher =
      "env ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" strace -f -qq -e "
      "trace=open,openat,creat,truncate -o " +
      log;
  for (const auto& [first, parts] : cases) {
    const std::string image = Quote(dir + "/" + first);
    const bool volume = first != "ntfs4k.E01";
    std::vector<std::string> commands = {
        "volumes " + image, "partitions " + image,
        volume ? "list --all --volume 2 " + image : "list --all " + image};
    if (!volume) commands.push_back("verify " + image);
    for (const std::string& command : commands) {
      SCOPED_TRACE(command);
      const test::CliResult run = test::RunCli(command, launcher);
      EXPECT_EQ(run.ExitCode, 0) << run.Err;
      std::ifstream in(log);
      const std::string traced((std::istreambuf_iterator<char>(in)), {});
      for (const std::string& part : parts) {
        const std::string path = dir + "/" + part;
        EXPECT_NE(traced.find("\"" + path + "\""), std::string::npos) << part << " was not read";
      }
      for (const std::string& file : files) {
        EXPECT_EQ(WritingOpens(log, file), std::vector<std::string>{});
      }
    }
  }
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
