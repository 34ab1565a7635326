// `velmora-undelete-cli recover` as a user runs it: selection, archives, exclusions, questions,
// messages and exit codes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "output/output_names.h"
#include "presentation/string_table.h"
#include "save_test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// Runs the command-line program as a child command and judges it by its exit code, its two output
// streams and the files it leaves. The fixture gives every test a fresh temporary folder, Recover
// points `--to` at it, and TearDown removes it with whatever was saved. Tests that need another
// target or source call RunCli themselves. The archive name test works on IsArchiveOfSaveRoot
// directly and touches no disk.
class CliRecover : public ::testing::Test {
 protected:
  void SetUp() override {
    destination = test::MakeTempFolder();
    // A fatal failure in SetUp keeps the test body from running, so no command gets an empty
    // `--to`.
    ASSERT_FALSE(destination.empty());
  }
  void TearDown() override { fs::remove_all(destination); }
  // `flags` is appended as it stands, so callers must quote values that hold spaces or wildcards.
  test::CliResult Recover(const std::string& image, const std::string& flags) {
    return RunCli("recover " + test::FixturePath(image) + " --to '" + destination + "' " + flags);
  }
  std::string destination;
};

TEST_F(CliRecover, SavesEveryDeletedItemAndPrintsTheSaveRoot) {
  const test::CliResult run = Recover("fat16.img", "");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, destination + "/Undelete0\n");
  EXPECT_NE(run.Err.find(LoadString(198)), std::string::npos);
  EXPECT_EQ(run.Err.find(LoadString(237).substr(0, 20)), std::string::npos);  // an image never asks
  EXPECT_EQ(
      test::Sha256Hex(test::ReadWholeFile(destination + "/Undelete0/Old Photos/Winter/Snow.png")),
      "6f738768ed379d3d5104946ed45d9e048605ad5220128e61f8501bd66ff47339");
  EXPECT_FALSE(fs::exists(destination + "/Undelete0/README.TXT"));  // live: only with --all
}

// A destination with less room than the ticked data: asked first, --yes goes on, and a refusal
// writes nothing.
TEST_F(CliRecover, TooLittleFreeSpaceIsAskedBeforeAnythingIsWritten) {
  if (::mount("tmpfs", destination.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";  // not root, or a container
  }
  const test::CliResult refused = Recover("ntfs.img", "");
  const test::CliResult anyway = Recover("ntfs.img", "--yes");
  // Had the refused save made a folder, the second save's would be Undelete1.
  const bool secondSaveRoot = fs::exists(destination + "/Undelete1");
  ::umount(destination.c_str());
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Err.find("is more than the destination has free"), std::string::npos)
      << refused.Err;
  EXPECT_NE(refused.Err.find("The save was not started"), std::string::npos) << refused.Err;
  EXPECT_EQ(refused.Out, "");
  // Past the question the save runs until the destination is full, and says so plainly.
  EXPECT_EQ(anyway.ExitCode, 1);
  EXPECT_NE(anyway.Err.find("the destination is full"), std::string::npos) << anyway.Err;
  EXPECT_NE(anyway.Err.find("The files saved so far are kept in"), std::string::npos) << anyway.Err;
  EXPECT_FALSE(secondSaveRoot);
}

// The holes of a sparse file stay holes in its saved copy.
TEST_F(CliRecover, SparseFilesAreSavedWithHoles) {
  const test::CliResult run = Recover("ntfs_compressed.img", "--all --select sparse");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string saved = destination + "/Undelete0/sparse/hole_live.bin";  // 5 of 256 clusters
  EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(saved)),
            "3396219ea1cebc0e2e84040f3ffd20be591b56b978ff0995d22d7f1ceb209c53");
  struct stat st {};
  ASSERT_EQ(::stat(saved.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 1048576);
  EXPECT_LE(st.st_blocks * 512, 256 * 1024);
}

TEST_F(CliRecover, SelectTicksThePathsWithEverythingBelow) {
  const test::CliResult run =
      Recover("fat16.img", "--all --select 'Old Photos/Winter' --select /README.TXT");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(
      test::ListFolder(destination + "/Undelete0"),
      (std::vector<std::string>{"Old Photos/", "Old Photos/Winter/", "Old Photos/Winter/Snow.png",
                                "Old Photos/Winter/Xist.txt", "README.TXT"}));
  const test::CliResult missing = Recover("fat16.img", "--select 'No Such Folder'");
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_NE(missing.Err.find("No Such Folder"), std::string::npos);
}

// "*" and "?" as Find takes them, one pattern per --select; FAT names without regard to case.
TEST_F(CliRecover, SelectTakesPatternsAndFatNamesInAnyCase) {
  struct Case {
    std::string selects;
    std::vector<std::string> saved;
  };
  const std::vector<Case> cases = {
      {"--select 'old photos/*.PNG'",
       {"Old Photos/", "Old Photos/Beach 2019.png", "Old Photos/Mountains.png"}},
      {"--select '*/winter'",
       {"Old Photos/", "Old Photos/Winter/", "Old Photos/Winter/Snow.png",
        "Old Photos/Winter/Xist.txt"}},
      {"--select 'x?MO.txt' --select 'three*'", {"Three Clusters.bin", "Xemo.txt"}},
      {"--select 'OLD PHOTOS/WINTER/snow.png'",
       {"Old Photos/", "Old Photos/Winter/", "Old Photos/Winter/Snow.png"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].selects);
    const test::CliResult run = Recover("fat16.img", cases[i].selects);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string root = destination + "/Undelete" + std::to_string(i);
    EXPECT_EQ(run.Out, root + "\n");
    EXPECT_EQ(test::ListFolder(root), cases[i].saved);
  }
  // NTFS names keep their case.
  const test::CliResult ntfs = Recover("ntfs.img", "--all --select 'DATES/*.txt'");
  EXPECT_EQ(ntfs.ExitCode, 2) << ntfs.Err;
  EXPECT_NE(ntfs.Err.find("Nothing was found at DATES/*.txt"), std::string::npos) << ntfs.Err;
  EXPECT_EQ(Recover("ntfs.img", "--all --select 'dates/*.txt'").ExitCode, 0);
}

TEST_F(CliRecover, ZipLeavesOnlyArchivesThatUnzipAccepts) {
  const test::CliResult run = Recover("fat32.img", "--zip");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out, destination + "\n");
  EXPECT_NE(run.Err.find("You need unzip tool"), std::string::npos);
  std::vector<std::string> names = test::ListFolder(destination);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("Undelete0", 0), 0u);
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".zip");
  if (test::HaveOracles({"unzip"})) {
    EXPECT_EQ(std::system(("unzip -tq '" + destination + "/" + names[0] + "' >/dev/null").c_str()),
              0);
  }
}

// Names holding "\" must not lead an extractor that takes it for a separator out of its folder,
// and the entries carry a plain file's permissions; zipinfo tells what an extractor sees.
TEST_F(CliRecover, ZipEntriesHoldNoBackslashAndPlainFilePermissions) {
  VELMORA_REQUIRE_TOOLS("mkfs.vfat", "mcopy", "zipinfo");
  const std::string image = destination + "/names.img";
  ASSERT_TRUE(test::MakeFatImageWithNames(
      image, {u"..\\..\\..\\evil", u"C:\\Windows\\ev", u"clash\\name_xy", u"clash_name_xy"}));
  const std::string out = destination + "/out";
  fs::create_directory(out);
  const test::CliResult run = RunCli("recover --all --zip '" + image + "' --to '" + out + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  const std::string archive = out + "/Undelete01.zip";
  const auto lines = [](const std::string& command) {
    std::vector<std::string> result;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char line[4096];
      while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        result.push_back(text);
      }
      ::pclose(pipe);
    }
    return result;
  };
  std::vector<std::string> names = lines("zipinfo -1 '" + archive + "'");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Undelete0/#0clash_name_xy.txt", "Undelete0/.._.._.._evil.txt",
                       "Undelete0/C:_Windows_ev.txt", "Undelete0/clash_name_xy.txt"}));
  // zipinfo's long form: permissions, then the system the entry was made on.
  const std::vector<std::string> entries = lines("zipinfo -l '" + archive + "' 'Undelete0/*'");
  ASSERT_EQ(entries.size(), 4u);
  for (const std::string& entry : entries) {
    EXPECT_EQ(entry.rfind("-rw-r--r--", 0), 0u) << entry;
    EXPECT_NE(entry.find(" unx "), std::string::npos) << entry;
  }
  // Each entry holds its own file's content.
  std::vector<std::string> contents = lines("unzip -p '" + archive + "'");
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"file 0", "file 1", "file 2", "file 3"}));
}

// A compressed save leaves only its archives; the next one must not take the same number, or
// its first archive would look like the second part of the first save.
TEST_F(CliRecover, TwoZipSavesIntoOneFolderGetSaveRootsOfTheirOwn) {
  ASSERT_EQ(Recover("fat16.img", "--zip").ExitCode, 0);
  ASSERT_EQ(Recover("fat16.img", "--zip").ExitCode, 0);
  EXPECT_EQ(test::ListFolder(destination),
            (std::vector<std::string>{"Undelete01.zip", "Undelete11.zip"}));
}

TEST(ArchiveNames, WhichSaveRootsAnArchiveNameTakes) {
  struct Case {
    const char* name;
    std::uint64_t root;
    bool taken;
  };
  // The save root's number and the archive's number run together without a separator.
  // Undelete123.zip can be archive 23 of root 1 or archive 3 of root 12, so it takes both.
  // Undelete11.zip is not root 11, because no digit would be left for the archive, and an archive
  // number of 0 does not count.
  for (const Case& c : {Case{"Undelete01.zip", 0, true}, Case{"Undelete11.zip", 1, true},
                        Case{"Undelete11.zip", 11, false}, Case{"Undelete123.zip", 1, true},
                        Case{"Undelete123.zip", 12, true}, Case{"Undelete10.zip", 1, false},
                        Case{"Undelete1.zip", 1, false}, Case{"Undelete1x.zip", 1, false},
                        Case{"Undelete12.zip.txt", 1, false}}) {
    EXPECT_EQ(IsArchiveOfSaveRoot(c.name, c.root), c.taken) << c.name << " " << c.root;
  }
}

TEST_F(CliRecover, ExcludeLeavesTypesOutAndRefusesBadOnes) {
  const test::CliResult run = Recover("fat16.img", "--exclude png,.DOC");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (const std::string& path : test::ListFolder(destination + "/Undelete0")) {
    EXPECT_EQ(path.find(".png"), std::string::npos) << path;
    EXPECT_EQ(path.find(".DOC"), std::string::npos) << path;
  }
  EXPECT_TRUE(fs::exists(destination + "/Undelete0/Three Clusters.bin"));
  const struct Case {
    std::string flags;
    int id;
  } refused[] = {{"--exclude 'a*'", 246},
                 {"--exclude doc,doc", 208},
                 {"--exclude '.'", 208},
                 {"--exclude " + std::string(220, 'x'), 245}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.flags);
    const test::CliResult bad = Recover("fat16.img", c.flags);
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Err.find(LoadString(c.id).substr(0, 30)), std::string::npos) << bad.Err;
  }
}

TEST_F(CliRecover, FailuresExitNonZeroWithTheSystemsMessage) {
  // Recover always passes the existing folder, so the missing target is spelled out here.
  const test::CliResult missing =
      RunCli("recover " + test::FixturePath("fat16.img") + " --to '" + destination + "/absent'");
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find(LoadString(244)), std::string::npos);
  EXPECT_NE(missing.Err.find("absent"), std::string::npos);
  const test::CliResult noSource = RunCli("recover /nonexistent.img --to '" + destination + "'");
  EXPECT_EQ(noSource.ExitCode, 1);
  // Neither failure may leave anything behind: the absent folder is not created, nor is a save
  // root.
  EXPECT_TRUE(fs::is_empty(destination));
}

// mtools keeps long names up to 130 units: 126 two-byte letters and ".txt" are 256 bytes in
// UTF-8, one more than Linux takes. Without a terminal the new name is the first 40 characters.
TEST_F(CliRecover, NameTooLongForLinuxIsSavedUnderADerivedName) {
  VELMORA_REQUIRE_TOOLS("mkfs.vfat", "mcopy");
  const std::string image = destination + "/long.img";
  const std::string longName = [] {
    std::string name;
    for (int i = 0; i < 126; ++i) name += "\u00e9";
    return name + ".txt";
  }();
  const std::string make = "truncate -s 40M '" + image + "' && mkfs.vfat -F 16 -s 4 '" + image +
                           "' >/dev/null && echo hi > '" + destination +
                           "/src' && LANG=C.UTF-8 mcopy -i '" + image + "' '" + destination +
                           "/src' '::" + longName + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string out = destination + "/out";
  fs::create_directory(out);
  const test::CliResult run = RunCli("recover --all '" + image + "' --to '" + out + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::string derived = "#0";
  for (int i = 0; i < 40; ++i) derived += "\u00e9";
  derived += ".txt";
  EXPECT_EQ(test::ListFolder(out + "/Undelete0"),
            (std::vector<std::string>{"Orphan Files/", "Orphan Files/" + derived}));
}

// A signal while a large file is written (Ctrl+C, a kill, the terminal closed) stops the save
// tidily: the file cut short is removed and named, and the exit status is 128 + the signal.
TEST_F(CliRecover, SignalsStopTheSaveAndRemoveTheFileCutShort) {
  VELMORA_REQUIRE_TOOLS("mkntfs", "ntfs-3g", "setfattr");
  // A 4 GiB sparse file in a compressed folder: its compression units of zeros are written out,
  // which takes a few seconds (plain holes would be instant), and the image stays small.
  test::NtfsMount source(64, "rw,compression");
  if (!source.Mounted()) GTEST_SKIP() << "cannot mount ntfs-3g here";  // not root, or no FUSE
  fs::create_directory(source.Folder() + "/packed");
  ASSERT_EQ(std::system(
                ("setfattr -n system.ntfs_attrib_be -v 0x00000800 '" + source.Folder() + "/packed'")
                    .c_str()),
            0);
  {
    std::ofstream big(source.Folder() + "/packed/big.bin", std::ios::binary);
    big.seekp((std::int64_t{4} << 30) - 1);
    big.put('x');
  }
  source.Unmount();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string out = destination + "/out" + std::to_string(signal);
    fs::create_directory(out);
    const std::string err = out + ".err";
    const std::string command = std::string("exec ") + VELMORA_CLI + " recover --all '" +
                                source.Image() + "' --to '" + out + "' 2>'" + err +
                                "' >/dev/null </dev/null";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    const std::string saved = out + "/Undelete0/packed/big.bin";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code error;
    while (std::chrono::steady_clock::now() < until &&
           !(fs::file_size(saved, error) > 0 && !error)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool started = fs::file_size(saved, error) > 0 && !error;
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_FALSE(fs::exists(saved));
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(FormatString(1315, saved)), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace velmora
