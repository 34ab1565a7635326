// Whether a destination lies on the device being recovered from, on a hand-made sysfs tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/same_device.h"
#include "save_test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A disk sdb (8:16) with partitions sdb1 (8:17) and sdb2 (8:18), a device-mapper volume
// dm-0 (254:0) on sdb2, and another disk sdc (8:32).
class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    root = test::MakeTempFolder();
    ASSERT_FALSE(root.empty());
    Device("devices/pci/sdb", "8:16", false);
    Device("devices/pci/sdb/sdb1", "8:17", true);
    Device("devices/pci/sdb/sdb2", "8:18", true);
    Device("devices/pci/sdc", "8:32", false);
    Device("devices/virtual/dm-0", "254:0", false);
    fs::create_directories(root + "/devices/virtual/dm-0/slaves");
    fs::create_directory_symlink(root + "/devices/pci/sdb/sdb2",
                                 root + "/devices/virtual/dm-0/slaves/sdb2");
  }
  void TearDown() override { fs::remove_all(root); }
  void Device(const std::string& folder, const std::string& dev, bool partition) {
    fs::create_directories(root + "/" + folder);
    std::ofstream(root + "/" + folder + "/dev") << dev << "\n";
    if (partition) std::ofstream(root + "/" + folder + "/partition") << "1\n";
    fs::create_directories(root + "/dev/block");
    fs::create_directory_symlink(root + "/" + folder, root + "/dev/block/" + dev);
  }
  std::string root;
};

TEST_F(FakeSysfs, PartitionsDisksAndStackedDevices) {
  struct Case {
    dev_t fileSystem;
    dev_t source;
    bool same;
  } cases[] = {
      {makedev(8, 17), makedev(8, 17), true},   // the source partition itself
      {makedev(8, 17), makedev(8, 16), true},   // a partition of the source disk
      {makedev(8, 18), makedev(8, 17), false},  // another partition of the same disk
      {makedev(8, 32), makedev(8, 16), false},  // another disk
      {makedev(254, 0), makedev(8, 18), true},  // a mapped volume on the source partition
      {makedev(254, 0), makedev(8, 16), true},  // ... and so on its disk
      {makedev(254, 0), makedev(8, 17), false},
      {makedev(0, 45), makedev(8, 16), false},  // a file system without a block device
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(major(c.fileSystem)) + ":" + std::to_string(minor(c.fileSystem)) +
                 " on " + std::to_string(major(c.source)) + ":" + std::to_string(minor(c.source)));
    EXPECT_EQ(DeviceRestsOn(c.fileSystem, c.source, root), c.same);
  }
}

TEST_F(FakeSysfs, ImageFileSourcesNeverCount) {
  const std::string image = root + "/disk.img";
  std::ofstream(image) << "not a device";
  EXPECT_FALSE(DestinationOnSource(root, image, root));
}

TEST_F(FakeSysfs, AnonymousDevicesAreLookedUpInTheMountTable) {
  // A btrfs-like mount whose source is a real block device of this machine, if there is one.
  std::string block;
  for (const char* candidate :
       {"/dev/loop0", "/dev/sda", "/dev/vda", "/dev/nvme0n1", "/dev/loop-control"}) {
    struct stat st {};
    if (::stat(candidate, &st) == 0 && S_ISBLK(st.st_mode)) {
      block = candidate;
      break;
    }
  }
  if (block.empty()) GTEST_SKIP() << "no block device to name";  // this machine has none
  struct stat st {};
  ASSERT_EQ(::stat(block.c_str(), &st), 0);
  const std::string table = root + "/mountinfo";
  std::ofstream(table) << "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                       << "40 28 0:45 / /data rw shared:1 - btrfs " << block << " rw,subvol=/\n";
  EXPECT_EQ(MountedBlockDevice(makedev(0, 45), table), st.st_rdev);
  EXPECT_EQ(MountedBlockDevice(makedev(0, 21), table), makedev(0, 21));  // "proc" is no device
  EXPECT_EQ(MountedBlockDevice(makedev(8, 1), table), makedev(8, 1));
}

// A real loop device with its NTFS mounted by ntfs-3g: saving onto it asks first. Needs root.
TEST(SameDeviceOnLoop, RecoverOntoTheMountedSourceAsksFirst) {
  if (::geteuid() != 0) GTEST_SKIP() << "a loop device and a mount need root";
  VELMORA_REQUIRE_TOOLS("losetup", "ntfs-3g");
  const std::string work = test::MakeTempFolder();
  const std::string image = work + "/ntfs.img";
  fs::copy_file(test::FixturePath("ntfs.img"), image);
  const std::string mountPoint = work + "/mnt";
  fs::create_directory(mountPoint);
  std::string loop;
  if (FILE* pipe = ::popen(("losetup -f --show '" + image + "' 2>/dev/null").c_str(), "r")) {
    char buffer[64] = {};
    if (std::fgets(buffer, sizeof buffer, pipe)) loop = buffer;
    ::pclose(pipe);
  }
  while (!loop.empty() && loop.back() == '\n') loop.pop_back();
  if (loop.empty()) {  // losetup is there: this machine (a container) gives no loop device
    fs::remove_all(work);
    GTEST_SKIP() << "no loop device";
  }
  const bool mounted =
      std::system(("ntfs-3g '" + loop + "' '" + mountPoint + "' 2>/dev/null").c_str()) == 0;
  if (mounted) {
    EXPECT_TRUE(DestinationOnSource(mountPoint, loop));
    EXPECT_FALSE(DestinationOnSource(work, loop));
    const test::CliResult run = test::RunCli("recover " + loop + " --to '" + mountPoint + "'");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("Please ensure that you are not saving data to"), std::string::npos)
        << run.Err;
    EXPECT_FALSE(fs::exists(mountPoint + "/Undelete0"));
    std::system(("umount '" + mountPoint + "'").c_str());
  }
  std::system(("losetup -d '" + loop + "'").c_str());
  fs::remove_all(work);
  if (!mounted) GTEST_SKIP() << "ntfs-3g could not mount";  // no FUSE here
}

}  // namespace
}  // namespace velmora
