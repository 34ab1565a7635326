// A tree far deeper than the stack or the descriptor limit would allow a walk that recursed or
// kept one descriptor per level: saved, packed and deleted with only 64 descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "output/delete_folder_tree.h"
#include "output/folder_handle.h"
#include "output/save_engine.h"
#include "output/save_run.h"
#include "output/zip_output.h"
#include "presentation/string_table.h"
#include "save_test_support.h"
#include "volume/recovered_item.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kDepth = 100000;
constexpr int kFileEvery = 4000;  // a file every so many levels, and one at the bottom

// Ends the child with a message when `ok` is false.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "failed: %s\n", what);
  std::_Exit(1);
}

// Walks `levels` folders named "d" down from `top` by descriptor (the path is longer than the
// system takes); the folder's descriptor, or -1.
int OpenChain(const std::string& top, int levels) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < levels && fd >= 0; ++i) {
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  return fd;
}

bool HasFile(int folder, const char* name) {
  struct stat st {};
  return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Runs in a child process with the descriptor limit lowered, saving with `run`.
void SaveZipAndDelete(Recovery& recovery, const std::string& destination, SaveRun& run) {
  const rlimit limit{64, 64};
  Check(::setrlimit(RLIMIT_NOFILE, &limit) == 0, "setrlimit");
  test::RecordingPage page;

  Check(test::SaveEverything(recovery, page, run) == 1, "the plain save completes");
  const std::string root = destination + "/Undelete0";
  const int bottom = OpenChain(root, kDepth);
  Check(bottom >= 0, "the deepest folder exists");
  Check(HasFile(bottom, "bottom.txt"), "the deepest file is saved");
  ::close(bottom);
  DeleteFolderTree(root);
  Check(!fs::exists(root), "the saved tree is deleted");

  run.Settings.CompressOutput = 1;
  page.Boxes.clear();
  Check(test::SaveEverything(recovery, page, run) == 1, "the compressed save completes");
  // Entry names hold two bytes a level: files down to about 32,000 levels are packed; deeper
  // ones would need a longer name than a ZIP entry takes and stay as they are.
  int error = 0;
  zip_t* archive = zip_open((destination + "/Undelete01.zip").c_str(), ZIP_RDONLY, &error);
  Check(archive != nullptr, "the archive opens");
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  int packed = 0;
  bool namesWhole = true;
  for (zip_int64_t i = 0; i < entries; ++i) {
    const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    namesWhole = namesWhole && name.size() <= 0xFFFF && name.ends_with("/f.txt");
    ++packed;
  }
  zip_discard(archive);
  Check(namesWhole, "every entry keeps its whole name");
  Check(packed == 0xFFFF / 2 / kFileEvery, "the files whose names fit are packed");
  // The rest of the files, and bottom.txt, are named once, with the folder they stay below.
  const std::string leftOut = std::to_string(kDepth / kFileEvery - packed + 1);
  Check(std::count(page.Boxes.begin(), page.Boxes.end(),
                   FormatString(320, leftOut) + "\n" + root) == 1,
        "the user is told once how many files stay uncompressed, and where");
  const int kept = OpenChain(destination + "/Undelete0", kDepth);
  Check(kept >= 0 && HasFile(kept, "bottom.txt"), "the file too deep for an entry stays");
  ::close(kept);
  const int packedFolder = OpenChain(destination + "/Undelete0", kFileEvery);
  Check(packedFolder >= 0 && !HasFile(packedFolder, "f.txt"), "packed copies are deleted");
  ::close(packedFolder);
  std::_Exit(0);
}

TEST(DeepTree, SavedPackedAndDeletedWithinSixtyFourDescriptors) {
  Recovery recovery;
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  // In memory when the system has a tmpfs at hand: disks remove deep folders slowly.
  std::string pattern = "/dev/shm/velmora_deep_XXXXXX";
  const char* inMemory = ::access("/dev/shm", W_OK) == 0 ? ::mkdtemp(pattern.data()) : nullptr;
  const std::string destination = inMemory ? std::string(inMemory) : test::MakeTempFolder();
  SaveRun run;
  test::ResetSaveSettings(run, destination);
  RecoveredItem* folder = recovery.Tree.RootItem;
  for (int level = 1; level <= kDepth; ++level) {
    folder = test::AddItem(recovery, folder, u"d", true, donor);
    if (level % kFileEvery == 0) test::AddItem(recovery, folder, u"f.txt", false, donor);
  }
  test::AddItem(recovery, folder, u"bottom.txt", false, donor);
  ::testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(SaveZipAndDelete(recovery, destination, run), ::testing::ExitedWithCode(0), "");
  DeleteFolderTree(destination);  // what the packed save left, deeper than remove_all goes
}

// A level reopened through ".." must be the folder that was left: one moved elsewhere meanwhile
// is not taken for it.
TEST(DeepTree, ReopenedParentMustBeTheFolderLeft) {
  const std::string top = test::MakeTempFolder();
  ASSERT_EQ(::mkdir((top + "/a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((top + "/a/b").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((top + "/elsewhere").c_str(), 0755), 0);
  int error = 0;
  const FolderHandle a = FolderHandle::Open(top + "/a", error);
  const FolderHandle b = a.OpenChild("b", error);
  ASSERT_EQ(error, 0);
  EXPECT_TRUE(b.OpenParent(a.Id(), error).IsOpen());
  EXPECT_EQ(error, 0);
  ASSERT_EQ(::rename((top + "/a/b").c_str(), (top + "/elsewhere/b").c_str()), 0);
  EXPECT_FALSE(b.OpenParent(a.Id(), error).IsOpen());
  EXPECT_EQ(error, ENOENT);
  fs::remove_all(top);
}

}  // namespace
}  // namespace velmora
