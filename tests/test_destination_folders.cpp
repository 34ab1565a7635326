// Which mounted file systems the saving options offer as destinations, on a hand-made mount table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/destination_folders.h"
#include "save_test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(DestinationFolders, OnlyWritableFoldersOfDataFileSystems) {
  const std::string root = test::MakeTempFolder();
  ASSERT_FALSE(root.empty());
  for (const char* folder : {"usb", "kernel", "memory", "covered", "locked"}) {
    fs::create_directories(root + "/" + folder);
  }
  std::ofstream(root + "/file");
  fs::permissions(root + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
  const std::string table = root + "/mountinfo";
  // id parent major:minor root mount-point options - type source super-options
  std::ofstream(table) << "30 1 8:17 / " << root << "/usb rw,relatime - vfat /dev/sdb1 rw\n"
                       << "31 1 0:5 / " << root << "/kernel rw - proc proc rw\n"
                       << "32 1 0:6 / " << root << "/memory rw - tmpfs tmpfs rw\n"
                       << "33 1 0:7 / " << root << "/covered rw - ext4 /dev/sdc1 rw\n"
                       << "34 33 0:8 / " << root << "/covered rw - overlay overlay rw\n"
                       << "35 1 8:33 / " << root << "/file rw - ext4 /dev/sdc2 rw\n"
                       << "36 1 8:34 / " << root << "/gone rw - ext4 /dev/sdc3 rw\n"
                       << "37 1 8:35 / " << root << "/locked rw - ext4 /dev/sdc4 rw\n";

  const std::vector<DestinationFolder> folders = WritableMountPoints(0, table, root);
  std::vector<std::string> paths;
  for (const DestinationFolder& folder : folders) paths.push_back(folder.Path);
  // Sorted by path. A folder the user may not write into is left out; root may write anywhere.
  std::vector<std::string> expected = {root + "/usb"};
  if (::geteuid() == 0) expected.insert(expected.begin(), root + "/locked");
  EXPECT_EQ(paths, expected);
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.back().Source, "/dev/sdb1");
  EXPECT_EQ(folders.back().Type, "vfat");
  fs::permissions(root + "/locked", fs::perms::owner_all);
  fs::remove_all(root);
}

}  // namespace
}  // namespace velmora
