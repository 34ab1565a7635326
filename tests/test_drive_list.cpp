// The logical drive and physical disk lists, on a hand-made sysfs, /proc and /dev whose device
// nodes are image files made by real tools, and on this machine through the command line.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disk_list.h"
#include "platform/drive_list.h"
#include "platform/source_probe.h"
#include "presentation/size_text.h"
#include "save_test_support.h"
#include "test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Joins the fields with bars so that one string comparison checks a whole drive. SizeBytes is not
// part of the row, so a test that cares about the exact size has to compare it separately.
std::string DriveRow(const DriveInfo& d) {
  return d.Letter + "|" + d.FileSystemText + "|" + d.SerialText + "|" + d.SizeText + "|" +
         d.FreeSpaceText + "|" + std::to_string(d.MediaType) + "|" + d.DevicePath + "|" +
         d.MountPoint;
}

// The space before the closing bracket belongs to the row format, not to the label: the label
// "Cruzer (40.00 MB)" appears as "[Cruzer (40.00 MB) ]".
std::string DiskRow(const PhysicalDiskInfo& d) {
  return d.DisplayName + " [" + d.Label + " ]|" + d.Model + "|" + d.DevicePath + "|" +
         std::to_string(d.SizeBytes) + "|" + std::to_string(d.TotalSectors) + "|" +
         std::to_string(d.Heads) + "|" + (d.Removable ? "removable" : "fixed");
}

// The low 32 bits of an NTFS image's serial (boot sector offset 0x48), as Windows shows them.
std::string NtfsSerialOf(const std::string& image) {
  std::ifstream in(image, std::ios::binary);
  in.seekg(0x48);
  unsigned char bytes[4] = {};
  in.read(reinterpret_cast<char*>(bytes), 4);
  char text[16];
  // The serial is stored little-endian, so the four bytes are printed from last to first: 78 56 34
  // 12 on disk reads as 12345678. A failed read leaves the zeros and gives 00000000.
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", bytes[3], bytes[2], bytes[1], bytes[0]);
  return text;
}

// Counts the blocks open to ordinary users (f_bavail), in units of f_frsize. A failing statvfs is
// recorded as a test failure without stopping, and the zeroed struct then gives 0.
std::uint64_t FreeBytesOf(const std::string& folder) {
  struct statvfs space {};
  EXPECT_EQ(::statvfs(folder.c_str(), &space), 0) << folder;
  return static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
}

// A size text back in bytes (to within its two decimals).
double SizeTextBytes(const std::string& text) {
  std::istringstream in(text);
  double value = 0;
  std::string unit;
  in >> value >> unit;
  // Units are powers of 1024, so "40.00 MB" gives 41943040. A unit other than GB or MB counts as
  // KB, and a text with no leading number, such as "N/A", gives 0.
  return value * (unit == "GB" ? 1073741824.0 : unit == "MB" ? 1048576.0 : 1024.0);
}

// A machine of disks, partitions and odd block devices under a temporary root. Each device's
// sysfs folder lives under sys/devices and is linked from sys/class/block (and sys/block for a
// whole disk), as the kernel lays it out.
class FakeMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempFolder();
    // An empty root would turn the paths below into the machine's own /sys, /proc and /dev, so
    // this function returns before building them.
    ASSERT_FALSE(root_.empty());
    roots_.Sys = root_ + "/sys";
    roots_.Proc = root_ + "/proc";
    roots_.Dev = root_ + "/dev";
    roots_.UdevData = root_ + "/udev";
    // The link folders must exist before Device, Disk and Node run, because creating a symlink
    // does not create its parent folder.
    for (const std::string& folder :
         {roots_.Sys + "/class/block", roots_.Sys + "/block", roots_.Dev, roots_.UdevData,
          roots_.Proc + "/self", root_ + "/images"}) {
      fs::create_directories(folder);
    }
  }
  // remove_all deletes symlinks without following them, so the shared fixture images that device
  // nodes point to stay in place.
  void TearDown() override { fs::remove_all(root_); }

  void Attribute(const std::string& folder, const std::string& name, const std::string& text) {
    // The name may itself hold a folder, as in "device/model", so the parent is taken from the
    // joined path rather than from the folder argument.
    fs::create_directories(fs::path(folder + "/" + name).parent_path());
    std::ofstream(folder + "/" + name) << text << "\n";
  }
  // Writes what partitions and whole disks have in common and returns the sysfs folder, so that
  // callers can add further attributes to it.
  std::string Device(const std::string& folder, const std::string& name, const std::string& numbers,
                     std::uint64_t sizeBytes) {
    fs::create_directories(folder);
    Attribute(folder, "dev", numbers);
    // sysfs gives sizes in units of 512 bytes whatever the device's real sector size: 1 << 20
    // bytes is written as 2048.
    Attribute(folder, "size", std::to_string(sizeBytes / 512));
    fs::create_directory_symlink(folder, roots_.Sys + "/class/block/" + name);
    return folder;
  }
  // A whole disk differs from a partition in two ways here: it carries the "removable" attribute
  // and it is also linked from sys/block.
  std::string Disk(const std::string& name, const std::string& numbers, std::uint64_t sizeBytes,
                   bool removable = false) {
    const std::string folder = Device(roots_.Sys + "/devices/" + name, name, numbers, sizeBytes);
    Attribute(folder, "removable", removable ? "1" : "0");
    fs::create_directory_symlink(folder, roots_.Sys + "/block/" + name);
    return folder;
  }
  // The partition's folder lies inside its disk's folder, so the parent of the resolved link is
  // the disk. That matters for sdc1: it has no "removable" attribute of its own, yet its expected
  // row has the media type of a removable disk.
  void Partition(const std::string& disk, const std::string& name, const std::string& numbers,
                 std::uint64_t sizeBytes) {
    Attribute(Device(roots_.Sys + "/devices/" + disk + "/" + name, name, numbers, sizeBytes),
              "partition", "1");
  }
  // The device node of `name` reads `image`.
  void Node(const std::string& name, const std::string& image) {
    // Image returns an empty path when its tool failed, and this check reports which device was
    // left without a node.
    ASSERT_FALSE(image.empty()) << "no image for " << name;
    fs::create_symlink(image, roots_.Dev + "/" + name);
  }
  // An image of `sizeBytes` formatted by `tool` (run as "tool IMAGE"); all zeros without one.
  std::string Image(const std::string& name, std::uint64_t sizeBytes, const std::string& tool) {
    const std::string path = root_ + "/images/" + name;
    // resize_file needs an existing file, so an empty one is made first. Growing it fills it with
    // zeros, which is all a blank image needs.
    std::ofstream(path).close();
    fs::resize_file(path, sizeBytes);
    if (!tool.empty()) {
      // The mkfs tools and mkswap often live in sbin folders that an ordinary user's PATH lacks.
      // The quotes keep an image path with spaces in one piece.
      const std::string command =
          "PATH=\"$PATH:/usr/sbin:/sbin\" " + tool + " '" + path + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) != 0) {
        // The ASSERT macros only work in functions returning void, so the failure is recorded by
        // hand and an empty path is returned for Node to catch.
        ADD_FAILURE() << "failed: " << command;
        return {};
      }
    }
    return path;
  }
  void Mount(const std::string& line) {
    // Opened for appending, so repeated calls build up one mount table.
    std::ofstream(roots_.Proc + "/self/mountinfo", std::ios::app) << line << "\n";
  }

  std::string root_;
  SystemRoots roots_;
};

// sda: a fixed disk with FAT32, NTFS (mounted through FUSE), ext4, an extended partition's stub,
// swap and a blank partition; sdb: a USB stick formatted without partitions (mounted); sdc: a
// card reader with a FAT12 card; sdd: an empty card reader; loop0 with a backing file and loop1
// without; nvme0n1, whose partitions this user may not open (udev knows one of them); and
// devices that would show as blank volumes but are no place to recover from.
class DriveAndDiskLists : public FakeMachine {
 protected:
  void SetUp() override {
    // The base set-up must come first, since the images and folders made below go under the root
    // it creates.
    FakeMachine::SetUp();
    fat32_ = test::FixturePath("fat32.img");
    fat16_ = test::FixturePath("fat16.img");
    ntfs_ = test::FixturePath("ntfs.img");
    ntfsCompressed_ = test::FixturePath("ntfs_compressed.img");
    ASSERT_FALSE(fat32_.empty() || fat16_.empty() || ntfs_.empty() || ntfsCompressed_.empty());
    const std::string ext4 = Image("ext4.img", 8 << 20, "mkfs.ext4 -q -F");
    const std::string swap = Image("swap.img", 1 << 20, "mkswap");
    // The volume ID given here comes back as "00C0FFEE" in the row of sdc1, which shows that
    // leading zeros are kept.
    const std::string fat12 = Image("fat12.img", 1 << 20, "mkfs.vfat -F 12 -i 00c0ffee");
    const std::string blank = Image("blank.img", 1 << 20, "");
    mount_ = root_ + "/mnt point";
    fs::create_directories(mount_);

    // The model is padded with trailing spaces, and the expected disk row has them trimmed to
    // "XY500".
    Attribute(Disk("sda", "8:0", 500107862016), "device/model", "XY500           ");
    Partition("sda", "sda1", "8:1", fs::file_size(fat32_));
    Partition("sda", "sda2", "8:2", fs::file_size(ntfs_));
    Partition("sda", "sda3", "8:3", 8 << 20);
    // The extended partition's stub is only 1024 bytes, or two sectors. Its node reads zeros like
    // that of sda10, but sda10 is expected in the drive list and sda4 is not.
    Partition("sda", "sda4", "8:4", 1024);
    Partition("sda", "sda5", "8:5", 1 << 20);
    Partition("sda", "sda10", "8:10", 1 << 20);
    Node("sda1", fat32_);
    Node("sda2", ntfs_);
    Node("sda3", ext4);
    Node("sda4", blank);
    Node("sda5", swap);
    Node("sda10", blank);
    // mountinfo writes a space in a path as the octal escape \040, and the expected row holds the
    // decoded path. The device number 0:52 is not that of sda2 (8:2), as is usual with FUSE, so
    // the source path is what ties this mount to the partition.
    Mount("41 28 0:52 / " + root_ + "/mnt\\040point rw,relatime shared:20 - fuseblk " + roots_.Dev +
          "/sda2 rw,user_id=0,group_id=0");

    Attribute(Disk("sdb", "8:16", fs::file_size(fat16_), true), "device/model", "Cruzer");
    Node("sdb", fat16_);
    // The reverse of the mount above: 8:16 is the number of sdb, while the source "/dev/sdb" is
    // not a path under the temporary root.
    Mount("42 28 8:16 / " + root_ + "/mnt\\040point/stick rw,relatime - vfat /dev/sdb rw");
    fs::create_directories(mount_ + "/stick");

    Attribute(Disk("sdc", "8:32", 536870912, true), "device/model", "Card Reader");
    Partition("sdc", "sdc1", "8:33", 1 << 20);
    Node("sdc1", fat12);
    // A size of zero stands for a reader with no card in it, and sdd is expected in neither list.
    Attribute(Disk("sdd", "8:48", 0, true), "device/model", "Card Reader");

    // A loop device has no model, so its disk row takes the last part of the backing file's path,
    // "stick.img". loop1 has no such attribute and is expected in neither list.
    Attribute(Disk("loop0", "7:0", fs::file_size(fat16_)), "loop/backing_file",
              "/home/user/stick.img");
    Node("loop0", fat16_);
    Disk("loop1", "7:1", 1 << 20);
    Node("loop1", blank);

    Attribute(Disk("nvme0n1", "259:0", 1000204886016), "device/model", "Fast NVMe 1TB");
    // Neither partition gets a node, so reading the device cannot identify them. The first is
    // described by its udev record, while the second has none and is expected to be left out.
    Partition("nvme0n1", "nvme0n1p1", "259:1", 512 << 20);
    Partition("nvme0n1", "nvme0n1p2", "259:2", 512 << 20);
    // udev names its record of a block device "b" plus the device number, so this name must match
    // the 259:1 given to nvme0n1p1.
    std::ofstream(roots_.UdevData + "/b259:1")
        << "S:disk/by-uuid/ABCD-1234\nE:ID_FS_UUID=ABCD-1234\nE:ID_FS_VERSION=FAT32\n"
           "E:ID_FS_TYPE=vfat\nE:ID_FS_USAGE=filesystem\n";

    // The model text of this card comes from "device/name", as it has no "device/model".
    Attribute(Disk("mmcblk0", "179:0", 15931539456), "device/name", "SD16G");
    // sysfs writes "!" where a device name has a slash, so the node of cciss!c0d0 is
    // dev/cciss/c0d0. Its subfolder must be there before Node can place the link.
    Attribute(Disk("cciss!c0d0", "104:0", 1 << 20), "device/model", "Smart Array");
    fs::create_directories(roots_.Dev + "/cciss");
    Node("cciss/c0d0", blank);

    // Blank, so each would be listed as a damaged volume if it were not left out.
    Disk("zram0", "252:0", 1 << 20);
    Disk("mmcblk0boot0", "179:8", 4 << 20);
    Disk("ram0", "1:0", 1 << 20);
    Attribute(Disk("sr0", "11:0", 1 << 20, true), "device/type", "5");
    // The two mapped devices differ in the prefix of their dm/uuid: the CRYPT one is expected to
    // be left out and the LVM one to be listed as a drive. Neither is expected among the physical
    // disks.
    Attribute(Disk("dm-0", "253:0", 1 << 20), "dm/uuid", "CRYPT-LUKS2-0123-cryptdata");
    Attribute(Disk("dm-1", "253:1", fs::file_size(ntfsCompressed_)), "dm/uuid", "LVM-abcdef");
    for (const char* name : {"zram0", "mmcblk0boot0", "ram0", "sr0", "dm-0"}) Node(name, blank);
    Node("dm-1", ntfsCompressed_);
  }

  std::string fat32_, fat16_, ntfs_, ntfsCompressed_, mount_;
};

// Numbers inside names are ordered by value, so sda10 follows sda2 although plain text order would
// put it first. The swap and ext4 partitions are absent, and a blank volume has an empty file
// system and the serial " N\A".
TEST_F(DriveAndDiskLists, LogicalDrivesAreFatNtfsAndBlankVolumesInNameOrder) {
  const std::string ntfsSerial = NtfsSerialOf(ntfs_);
  const std::string dev = roots_.Dev + "/";
  const std::vector<std::string> expected = {
      "cciss/c0d0|| N\\A|1.00 MB|N/A|12|" + dev + "cciss/c0d0|",
      "dm-1|NTFS|" + NtfsSerialOf(ntfsCompressed_) + "|" +
          FormatSize(fs::file_size(ntfsCompressed_)) + "|N/A|12|" + dev + "dm-1|",
      "loop0|FAT16|1234ABCD|40.00 MB|N/A|12|" + dev + "loop0|",
      "nvme0n1p1|FAT32|ABCD1234|512.00 MB|N/A|12|" + dev + "nvme0n1p1|",
      "sda1|FAT32|1234ABCD|64.00 MB|N/A|12|" + dev + "sda1|",
      "sda2|NTFS|" + ntfsSerial + "|" + FormatSize(fs::file_size(ntfs_)) + "|free|12|" + dev +
          "sda2|" + mount_,
      "sda10|| N\\A|1.00 MB|N/A|12|" + dev + "sda10|",
      "sdb|FAT16|1234ABCD|40.00 MB|free|0|" + dev + "sdb|" + mount_ + "/stick",
      "sdc1|FAT|00C0FFEE|1.00 MB|N/A|0|" + dev + "sdc1|",
  };
  // The stand-in mount points share a disk other work writes to: their free space is checked
  // against what statvfs says just before and after.
  const std::uint64_t freeBefore = FreeBytesOf(mount_);
  const std::vector<DriveInfo> drives = ListLogicalDrives(roots_);
  const std::uint64_t freeAfter = FreeBytesOf(mount_);
  std::vector<std::string> rows;
  // Iterates over copies, because the free space text is replaced before the row is built.
  for (DriveInfo drive : drives) {
    if (!drive.MountPoint.empty()) {
      const double shown = SizeTextBytes(drive.FreeSpaceText);
      // The bounds go through FormatSize as well, so they are rounded like the shown text. Against
      // raw bytes, 1.004 GB shown as "1.00 GB" would wrongly fall below the lower bound.
      EXPECT_GE(shown, SizeTextBytes(FormatSize(std::min(freeBefore, freeAfter))))
          << drive.FreeSpaceText;
      EXPECT_LE(shown, SizeTextBytes(FormatSize(std::max(freeBefore, freeAfter))))
          << drive.FreeSpaceText;
      // Once checked, the changing figure becomes a fixed word that the expected rows can hold.
      // Unmounted drives keep their "N/A".
      drive.FreeSpaceText = "free";
    }
    rows.push_back(DriveRow(drive));
  }
  EXPECT_EQ(rows, expected);
}

// Numbering starts at 0 and counts only listed disks, so a device that is left out leaves no gap.
// Total sectors are bytes divided by 512, for example 41943040 / 512 = 81920. Disks such as sda
// have no node in this machine and are listed all the same.
TEST_F(DriveAndDiskLists, PhysicalDisksAreNumberedInNameOrderAndKeepTheirDevice) {
  const std::string dev = roots_.Dev + "/";
  const std::vector<std::string> expected = {
      "Disk # 0 [Smart Array (1.00 MB) ]|Smart Array|" + dev + "cciss/c0d0|1048576|2048|255|fixed",
      "Disk # 1 [stick.img (40.00 MB) ]|stick.img|" + dev + "loop0|41943040|81920|255|fixed",
      "Disk # 2 [SD16G (14.84 GB) ]|SD16G|" + dev + "mmcblk0|15931539456|31116288|255|fixed",
      "Disk # 3 [Fast NVMe 1TB (931.51 GB) ]|Fast NVMe 1TB|" + dev +
          "nvme0n1|1000204886016|1953525168|255|fixed",
      "Disk # 4 [XY500 (465.76 GB) ]|XY500|" + dev + "sda|500107862016|976773168|255|fixed",
      "Disk # 5 [Cruzer (40.00 MB) ]|Cruzer|" + dev + "sdb|41943040|81920|255|removable",
      "Disk # 6 [Card Reader (512.00 MB) ]|Card Reader|" + dev +
          "sdc|536870912|1048576|255|removable",
  };
  std::vector<std::string> rows;
  for (const PhysicalDiskInfo& disk : ListPhysicalDisks(roots_)) rows.push_back(DiskRow(disk));
  EXPECT_EQ(rows, expected);
}

// Loop devices of other programs: a snap's squashfs (read by libblkid, and one this user may not
// open that only udev knows), an ext4 image; beside them loops of a partitioned disk image and
// of a FAT16 volume, and one without a backing file.
class LoopDevices : public FakeMachine {};

TEST_F(LoopDevices, OnlyLoopsOfDiskImagesAndOurVolumesAreListed) {
  VELMORA_REQUIRE_TOOLS("mksquashfs", "mkfs.ext4");
  const std::string squashfs = root_ + "/images/core.snap";
  fs::create_directories(root_ + "/snap/bin");
  std::ofstream(root_ + "/snap/bin/tool") << "#!/bin/sh\n";
  ASSERT_EQ(std::system(("mksquashfs '" + root_ + "/snap' '" + squashfs +
                         "' -noappend -quiet >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::string ext4 = Image("home.img", 8 << 20, "mkfs.ext4 -q -F");
  const std::string disk = test::FixturePath("lost_aligned.img");
  const std::string fat16 = test::FixturePath("fat16.img");
  ASSERT_FALSE(disk.empty() || fat16.empty());
  const struct Loop {
    std::string name;
    std::string image;    // the node reads it; empty: no node this user may open
    std::string backing;  // empty: not attached
    bool listedAsDisk;
    bool listedAsDrive;
  } loops[] = {
      {"loop0", squashfs, "/var/lib/snapd/snaps/core_1.snap", false, false},
      {"loop1", ext4, "/home/user/home.img", false, false},
      {"loop2", disk, "/home/user/disk.img", true, true},  // a blank volume to the drive list
      {"loop3", fat16, "/home/user/stick.img", true, true},
      {"loop4", "", "/var/lib/snapd/snaps/gtk_2.snap", false, false},
      {"loop5", fat16, "", false, false},
  };
  std::vector<std::string> disks;
  std::vector<std::string> drives;
  for (std::size_t i = 0; i < std::size(loops); ++i) {
    const Loop& loop = loops[i];
    const std::string numbers = "7:" + std::to_string(i);
    const std::uint64_t size = loop.image.empty() ? 1 << 20 : fs::file_size(loop.image);
    const std::string folder = Disk(loop.name, numbers, size);
    if (!loop.backing.empty()) Attribute(folder, "loop/backing_file", loop.backing);
    if (!loop.image.empty()) Node(loop.name, loop.image);
    if (loop.image.empty()) {
      std::ofstream(roots_.UdevData + "/b" + numbers)
          << "E:ID_FS_TYPE=squashfs\nE:ID_FS_VERSION=4.0\nE:ID_FS_USAGE=filesystem\n";
    }
    if (loop.listedAsDisk) disks.push_back(roots_.Dev + "/" + loop.name);
    if (loop.listedAsDrive) drives.push_back(roots_.Dev + "/" + loop.name);
  }
  std::vector<std::string> listedDisks;
  for (const PhysicalDiskInfo& d : ListPhysicalDisks(roots_)) listedDisks.push_back(d.DevicePath);
  EXPECT_EQ(listedDisks, disks);
  std::vector<std::string> listedDrives;
  for (const DriveInfo& d : ListLogicalDrives(roots_)) listedDrives.push_back(d.DevicePath);
  EXPECT_EQ(listedDrives, drives);
  // Numbered without gaps: the loops left out take no number.
  const std::vector<PhysicalDiskInfo> listed = ListPhysicalDisks(roots_);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].DisplayName, "Disk # 0");
  EXPECT_EQ(listed[1].DisplayName, "Disk # 1");
}

TEST_F(DriveAndDiskLists, NothingToListWithoutSysfs) {
  // Nodes, mounts and udev records stay in place, so the empty lists show that sysfs alone decides
  // which devices exist. TearDown still clears everything, since it works from root_.
  roots_.Sys = root_ + "/missing";
  EXPECT_TRUE(ListLogicalDrives(roots_).empty());
  EXPECT_TRUE(ListPhysicalDisks(roots_).empty());
}

TEST(ImageFiles, AreDescribedWithTheFieldsOfADrive) {
  const std::string ntfs = test::FixturePath("ntfs.img");
  const std::string disk = test::FixturePath("lost_chs.img");
  ASSERT_FALSE(ntfs.empty() || disk.empty());
  int error = 0;
  const auto drive = DescribeImageFile(ntfs, error);
  ASSERT_TRUE(drive) << std::strerror(error);
  EXPECT_EQ(DriveRow(*drive), "ntfs.img|NTFS|" + NtfsSerialOf(ntfs) + "|" +
                                  FormatSize(fs::file_size(ntfs)) + "|N/A|12|" + ntfs + "|");
  // The size text is rounded to two decimals, so the exact byte count is checked here.
  EXPECT_EQ(drive->SizeBytes, fs::file_size(ntfs));

  // A disk image shows its full path where a real disk shows "Disk # N", and its file name serves
  // as the model.
  const auto image = DescribeDiskImage(disk, error);
  ASSERT_TRUE(image) << std::strerror(error);
  EXPECT_EQ(DiskRow(*image), disk + " [" + DiskLabel("lost_chs.img", fs::file_size(disk)) +
                                 " ]|lost_chs.img|" + disk + "|" +
                                 std::to_string(fs::file_size(disk)) + "|" +
                                 std::to_string(fs::file_size(disk) / 512) + "|255|fixed");

  EXPECT_FALSE(DescribeImageFile("/nonexistent/disk.img", error));
  // The reason for a failure comes back through the reference argument as an errno value.
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(DescribeDiskImage("/nonexistent/disk.img", error));
  EXPECT_EQ(error, ENOENT);
}

TEST(DriveTexts, SerialsAndDiskLabels) {
  struct SerialCase {
    const char* type;
    const char* uuid;
    const char* text;
  } serials[] = {
      {"vfat", "1a2b-3c4d", "1A2B3C4D"},
      {"ntfs", "0123456789abcdef", "89ABCDEF"},  // the low 32 bits of the 64-bit serial
      {"exfat", "5e2f-09c1", "5E2F09C1"},
      {"vfat", "", " N\\A"},
      {"ntfs", "89ABCDEF", " N\\A"},
      {"", "", " N\\A"},
      {"ext4", "e10414a2-daef-4690-9fd5-9f1536ebe6ec", " N\\A"},
  };
  for (const SerialCase& c : serials) {
    EXPECT_EQ(VolumeSerialText(c.type, c.uuid), c.text) << c.type << " " << c.uuid;
  }
  EXPECT_EQ(FileSystemName("exfat", ""), "exFAT");
  EXPECT_EQ(DiskLabel("XY500", 500107862016), "XY500 (465.76 GB)");
  EXPECT_EQ(DiskLabel("Card", 536870912), "Card (512.00 MB)");
  EXPECT_EQ(DiskLabel("Disk", 1073741824), "Disk (1.00 GB)");
}

// What the command line offers on this machine, as root and as a user who may open no device.
TEST(DrivesAndDisksCommands, RunOnThisMachine) {
  std::vector<std::string> launchers = {""};
  // Changing to another user needs root, so an ordinary user runs the commands only as itself,
  // with the empty launcher.
  if (::geteuid() == 0 && test::HasTool("setpriv")) {
    launchers.push_back("setpriv --reuid=65534 --regid=65534 --clear-groups");
  }
  // The raw strings use the delimiter "re" because the pattern contains a parenthesis followed by
  // a quote, which would end a plain raw string early.
  const std::regex drive(
      R"re(\{"letter": ".+", "fileSystemText": "(NTFS|FAT32|FAT16|FAT|)", "serialText": "[^"]+", )re"
      R"re("sizeText": "[0-9.]+ [KMG]B", "freeSpaceText": "[^"]+", "mediaType": (12|0), )re"
      R"re("devicePath": "[^"]+", "mountPoint": (null|"[^"]+"), "sizeBytes": [0-9]+\})re");
  // The first digit of sizeBytes may not be zero, so an empty card reader in the output would fail
  // the match.
  const std::regex disk(
      R"re(\{"displayName": "Disk # [0-9]+", "label": ".+ \([0-9.]+ [MG]B\)", "model": ".+", )re"
      R"re("devicePath": "[^"]+", "sizeBytes": [1-9][0-9]*, "totalSectors": [0-9]+, )re"
      R"re("heads": [0-9]+, "removable": (true|false)\})re");
  for (const std::string& launcher : launchers) {
    SCOPED_TRACE(launcher);
    for (const auto& [command, pattern] :
         {std::pair{"drives --json", &drive}, std::pair{"disks --json", &disk}}) {
      SCOPED_TRACE(command);
      const test::CliResult run = test::RunCli(command, launcher);
      EXPECT_EQ(run.ExitCode, 0) << run.Err;
      EXPECT_EQ(run.Err, "");
      std::istringstream lines(run.Out);
      for (std::string line; std::getline(lines, line);) {
        // The whole line has to match, not just a part of it. A machine with nothing to list
        // prints no lines and passes.
        EXPECT_TRUE(std::regex_match(line, *pattern)) << line;
      }
    }
    // The plain listings depend on the machine and have no fixed pattern here, so only their exit
    // codes are checked.
    for (const char* command : {"drives", "disks"}) {
      EXPECT_EQ(test::RunCli(command, launcher).ExitCode, 0) << command;
    }
  }
}

}  // namespace
}  // namespace velmora
