/*
 * Builds what a save test needs and runs the save: a hand-built tree whose files borrow the
 * content of one file in a scanned fixture, destinations in temporary folders or on a mounted NTFS
 * image, and a source that calls back on each read. StartHandBuiltTree comes first and fills the
 * donor that AddItem copies from; SaveEverything then calls the save directly on the test's own
 * thread.
 */
#include "save_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "output/save_engine.h"
#include "volume/tree_selection.h"

namespace velmora::test {

namespace {

// The folders MakeTempFolder made, removed when the test program ends: images copied into them
// would otherwise fill the disk over many runs.
class MadeFolders {
 public:
  ~MadeFolders() {
    for (const std::string& folder : folders_) {
      std::error_code ignored;
      // The error_code overload keeps a failed removal from throwing out of a destructor.
      std::filesystem::remove_all(folder, ignored);
    }
  }
  void Add(const std::string& folder) { folders_.push_back(folder); }

 private:
  std::vector<std::string> folders_;
};

}  // namespace

std::string MakeTempFolder() {
  static MadeFolders made;
  std::string pattern = ::testing::TempDir() + "velmora_save_XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` is the real path afterwards; a failure gives
  // an empty string.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  made.Add(pattern);
  return pattern;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> paths;
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string relative = fs::relative(entry.path(), folder).string();
    // is_directory follows links, so a link to a folder is told apart here and gets no slash.
    if (entry.is_directory() && !entry.is_symlink()) relative += "/";
    paths.push_back(relative);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool StartHandBuiltTree(Recovery& recovery, RecoveredItem& donor) {
  RecordingPage page;
  if (ScanImage(recovery, FixturePath("fat16.img"), false, page) != 1) return false;
  const RecoveredItem* readme = FindItem(recovery, "README.TXT");
  if (!readme) return false;
  // Copied before FreeItemTree, as `readme` points into the tree it frees.
  donor.Key = readme->Key;
  donor.Size = readme->Size;
  recovery.Tree.FreeItemTree(recovery.Tree.RootItem);
  return true;
}

RecoveredItem* AddItem(Recovery& recovery, RecoveredItem* parent, const std::u16string& name,
                       bool folder, const RecoveredItem& donor) {
  RecoveredItem* item = recovery.Tree.NewItem();
  recovery.Tree.SetName(*item, name);
  item->Parent = parent;
  item->Flags = folder ? Folder : 0;
  if (!folder) {
    item->Key = donor.Key;
    item->Size = donor.Size;
  }
  RecoveredItem** slot = &parent->FirstChild;
  while (*slot) slot = &(*slot)->NextSibling;
  *slot = item;
  return item;
}

void ResetSaveSettings(SaveRun& run, const std::string& destination) {
  SaveSettings& settings = run.Settings;
  settings.DestinationDrive = destination;
  settings.CompressOutput = 0;
  settings.BurnToDisc = 0;
  settings.ExcludeTypes = 0;
  settings.ExcludedTypeList.clear();
}

std::uint32_t SaveEverything(Recovery& recovery, WorkerPage& page, SaveRun& run) {
  SetCheckMark(recovery.Tree.RootItem, 1);
  RecountSelection(recovery.Tree);
  page.WorkerActive = 1;
  SaveThreadProc(recovery, page, run);
  page.WorkerActive = 0;
  return run.LastSaveResult;
}

bool HookedDevice::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (OnRead) OnRead(offset);
  // Zeros go in first, so a read across the end succeeds with a zero tail: 512 bytes at 768 of a
  // 1,000-byte image give 232 bytes and 280 zeros. Only a read starting at or past the end fails.
  std::fill(buffer.begin(), buffer.end(), 0);
  if (offset >= bytes_.size()) return false;
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes_.size() - offset));
  std::memcpy(buffer.data(), bytes_.data() + offset, n);
  return true;
}

NtfsMount::NtfsMount(std::uint64_t megabytes, const std::string& options) {
  work_ = MakeTempFolder();
  if (work_.empty()) return;
  folder_ = work_ + "/mnt";
  image_ = work_ + "/ntfs.img";
  std::filesystem::create_directory(folder_);
  // resize_file needs an existing file; `megabytes << 20` turns 64 into 67,108,864 bytes.
  std::ofstream(image_).close();
  std::filesystem::resize_file(image_, megabytes << 20);
  const std::string command = "mkntfs -F -q -f '" + image_ + "' >/dev/null 2>&1 && ntfs-3g -o '" +
                              options + "' '" + image_ + "' '" + folder_ + "' >/dev/null 2>&1";
  // The && starts the mount only after mkntfs has succeeded, so a status of 0 means both worked.
  mounted_ = std::system(command.c_str()) == 0;
}

void NtfsMount::Unmount() {
  if (mounted_) static_cast<void>(std::system(("umount '" + folder_ + "'").c_str()));
  mounted_ = false;
}

NtfsMount::~NtfsMount() {
  // Unmounted first, or remove_all would go through the mount point into the image.
  Unmount();
  if (!work_.empty()) std::filesystem::remove_all(work_);
}

}  // namespace velmora::test
