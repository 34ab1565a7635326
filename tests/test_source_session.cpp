// Opening a source the way every front end does: logical drives and images by path or by an
// already open descriptor, a disk for the sweep and a volume found on it, what each failure
// reports, and the whole-session reset.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ntfs/data_runs.h"
#include "partitions/lost_partition_list.h"
#include "partitions/lost_partition_search.h"
#include "platform/disk_geometry.h"
#include "presentation/string_table.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

// A test works on one Recovery throughout, so each open in a loop also has to replace what the
// previous case left behind. TearDown closes the last source even when an assertion ends the test
// early.
class SourceSession : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void TearDown() override { CloseVolume(recovery); }
  test::RecordingPage window_;
};

TEST_F(SourceSession, OpensAndReportsEachKindOfSource) {
  struct Case {
    std::string Path;
    OpenStatus Status;
    std::uint8_t FileSystem;
    std::uint32_t MessageId;
    int Error;
  };
  // The order matters: a success comes before the failures, so state left over from an opened
  // volume would show up in the checks of the cases after it. The unrecognised disk still ends
  // with FS_FAT16 in its record, while a source that cannot be opened ends with FS_NONE.
  const std::vector<Case> cases = {
      {test::FixturePath("fat16.img"), OpenStatus::Ready, FS_FAT16, 0, 0},
      {test::FixturePath("fat32.img"), OpenStatus::Ready, FS_FAT32, 0, 0},
      {test::FixturePath("ntfs.img"), OpenStatus::Ready, FS_NTFS, 0, 0},
      // A whole disk starts with its partition table, not with a volume.
      {test::FixturePath("lost_aligned.img"), OpenStatus::NotRecognized, FS_FAT16, 147, 0},
      {"/nonexistent/disk.img", OpenStatus::CannotOpen, FS_NONE, 289, ENOENT},
      {"/tmp", OpenStatus::CannotOpen, FS_NONE, 289, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_FALSE(c.Path.empty());
    // The window is shared by all cases, and the box of one failure would otherwise be counted
    // against the next.
    window_.Boxes.clear();
    const OpenResult result = OpenLogicalDrive(recovery, c.Path, &window_);
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_EQ(result.Ok(), c.Status == OpenStatus::Ready);
    EXPECT_EQ(result.MessageId, c.MessageId);
    EXPECT_EQ(result.Error, c.Error);
    EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, c.FileSystem);
    EXPECT_EQ(recovery.VolumeContext.DevicePath, c.Path);
    // Only NTFS fills the run list. The case after ntfs.img expects it empty, so runs kept from
    // that volume would fail here.
    EXPECT_EQ(!recovery.Mft.MftRunList.empty(), c.FileSystem == FS_NTFS);
    if (c.Status == OpenStatus::CannotOpen) {
      // Told on the main window as OpenVolume tells it, and the same text for the caller.
      const std::string text = LoadString(289) + "\n" + std::strerror(c.Error);
      EXPECT_EQ(result.MessageText(), text);
      EXPECT_EQ(window_.Boxes, std::vector<std::string>{text});
      // Earlier cases had a device open, so this also shows that a failed open does not keep the
      // old one.
      EXPECT_EQ(recovery.VolumeContext.DeviceHandle, nullptr);
    } else {
      // A success has no message at all. A recognition failure gives the text of its message id, a
      // line break and then string 290.
      EXPECT_EQ(result.MessageText(),
                c.MessageId ? LoadString(c.MessageId) + "\n" + LoadString(290) : "");
      EXPECT_TRUE(window_.Boxes.empty());  // the caller shows recognition failures
    }
  }
}

// Each failure names its reason; only a source with nothing known at its start suggests the
// lost-partition search (string 147), the others say "Failed to open drive." (289).
TEST_F(SourceSession, EachFailureNamesItsReason) {
  VELMORA_REQUIRE_TOOLS("mkfs.ext4");
  char folder[] = "/tmp/velmora-reasons-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string dir = folder;
  const std::string ext4 = dir + "/ext4.img";
  // truncate makes an 8 MiB file of zeros, and -F lets mkfs.ext4 format a regular file without
  // asking.
  ASSERT_EQ(std::system(
                ("truncate -s 8M '" + ext4 + "' && mkfs.ext4 -q -F '" + ext4 + "' >/dev/null 2>&1")
                    .c_str()),
            0);
  // A FAT12 whose boot sector gives no copy of its FAT.
  const std::string noFat = dir + "/nofat.img";
  {
    std::vector<std::uint8_t> bytes = test::ReadWholeFile(test::FixturePath("fat12_4mib.img"));
    // ReadWholeFile returns no bytes when it cannot open the file, so this guards the write to
    // offset 0x10 below.
    ASSERT_GT(bytes.size(), 0x10u);
    // Offset 0x10 of a FAT boot sector holds the number of FAT copies. The rest of the sector
    // stays as it was, so the file is still known as FAT but cannot be read.
    bytes[0x10] = 0;
    const int fd = ::open(noFat.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  const std::string noise = dir + "/noise.img";
  {
    std::vector<std::uint8_t> bytes(1 << 20);
    // The seed is fixed, so every run tests the same megabyte of noise and a failure can be
    // repeated.
    std::uint32_t state = 12345;
    for (auto& b : bytes) {
      state = state * 1103515245u + 12345u;
      // The state wraps at 32 bits and its top byte is used, because the low bits of such a
      // generator repeat after short periods. The first step gives 0xD3DC167E, so the first byte
      // is 0xD3.
      b = static_cast<std::uint8_t>(state >> 24);
    }
    const int fd = ::open(noise.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  struct Case {
    std::string Path;
    std::uint32_t MessageId;
    std::string Reason;
  };
  // ext4 and the FAT without a table copy are recognised for what they are, so they get 289 with a
  // reason. The noise and the whole disk have nothing known at sector 0 and get 147.
  const std::vector<Case> cases = {
      {"/nonexistent/disk.img", 289, std::strerror(ENOENT)},
      {dir, 289, std::strerror(EISDIR)},
      {ext4, 289, "This is an ext4 file system, which Velmora Undelete does not read."},
      {noFat, 289, LoadString(1422)},
      {noise, 147, "No FAT or NTFS boot sector was found."},
      {test::FixturePath("lost_aligned.img"), 147, "No FAT or NTFS boot sector was found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    // No window is passed here, so the reason can reach the caller only through the result.
    const OpenResult result = OpenLogicalDrive(recovery, c.Path);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.MessageId, c.MessageId);
    EXPECT_EQ(result.Reason, c.Reason);
    EXPECT_EQ(result.MessageText(), LoadString(c.MessageId) + "\n" + c.Reason);
    // This looks for the wording itself, so the test also notices when string 147 loses the
    // suggestion or string 289 gains it.
    const bool suggests =
        result.MessageText().English().find("Search lost partitions") != std::string::npos;
    EXPECT_EQ(suggests, c.MessageId == 147);
  }
  static_cast<void>(std::system(("rm -rf '" + dir + "'").c_str()));
}

TEST_F(SourceSession, OpensADescriptorItIsGivenAndRefusesAWritableOne) {
  const std::string path = test::FixturePath("ntfs.img");
  int error = 0;
  // The device owns the descriptor from this call on, so the test does not close it itself.
  auto device = FileDevice::FromDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC), error);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(error, 0);
  // The device is already open, so "sdz1" is never used as a path in this test; it only has to
  // come back as DevicePath.
  const OpenResult result = OpenLogicalDrive(recovery, std::move(device), "sdz1");
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_NTFS);
  EXPECT_EQ(recovery.VolumeContext.DevicePath, "sdz1");

  char name[] = "/tmp/velmora-rw-XXXXXX";
  // mkstemp opens the file for reading and writing, which is just the kind of descriptor to be
  // refused. Its name is removed at once, so nothing stays in /tmp once the descriptor is closed.
  const int writable = ::mkstemp(name);
  ASSERT_GE(writable, 0);
  ::unlink(name);
  EXPECT_EQ(FileDevice::FromDescriptor(writable, error), nullptr);
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(::fcntl(writable, F_GETFD), -1);  // taken over: closed on refusal too
  // A failed open() returns -1, so its result can be handed on unchecked and comes back as EBADF.
  EXPECT_EQ(FileDevice::FromDescriptor(-1, error), nullptr);
  EXPECT_EQ(error, EBADF);
}

// The steps build on each other: the disk is opened, the search fills the list, a list entry is
// prepared as the volume, that volume is scanned, and closing clears it all.
TEST_F(SourceSession, PreparesFoundVolumesAndClosesEverything) {
  const std::string path = test::FixturePath("lost_aligned.img");
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(OpenPhysicalDisk(recovery, path).Ok());
  ASSERT_NE(recovery.VolumeContext.DeviceHandle, nullptr);
  // Before a volume is chosen the partition record spans the whole disk.
  EXPECT_EQ(recovery.VolumeContext.Partition.TotalSectors,
            recovery.VolumeContext.DeviceHandle->Size() / kSectorSize);
  EXPECT_EQ(OpenedDiskHeads(recovery), kDefaultHeads);
  test::RecordingPage page;
  // The flag is 1 while the search runs and 0 afterwards, as ScanPrepared does it around a scan.
  page.WorkerActive = 1;
  SearchLostPartitions(recovery.VolumeContext, recovery.LostPartitionList, page,
                       OpenedDiskHeads(recovery));
  page.WorkerActive = 0;
  // Two entries are needed: the one at index 1 is spoiled below, and the one at index 0 is then
  // opened.
  ASSERT_GE(recovery.LostPartitionList.size(), 2u);

  // The size is the first index past the end, so this is the nearest wrong index there is.
  const OpenResult missing = PrepareLostPartition(recovery, recovery.LostPartitionList.size());
  EXPECT_EQ(missing.Status, OpenStatus::NoSuchVolume);
  EXPECT_EQ(missing.MessageId, 0u);

  // A node that no longer leads to a boot sector is "severely corrupted".
  recovery.LostPartitionList[1].StartSector += 1;
  // The start is now one sector off, so a backup sector would be the other way to the volume.
  // Clearing it closes that way too.
  recovery.LostPartitionList[1].BackupBootSector = 0;
  const OpenResult corrupted = PrepareLostPartition(recovery, 1);
  EXPECT_EQ(corrupted.Status, OpenStatus::NotRecognized);
  EXPECT_EQ(corrupted.MessageText(), LoadString(258));

  // This follows two failed attempts on purpose: they must leave the disk open and the other
  // entries usable.
  ASSERT_TRUE(PrepareLostPartition(recovery, 0).Ok());
  EXPECT_EQ(recovery.VolumeContext.Partition.StartSector,
            recovery.LostPartitionList[0].StartSector);
  EXPECT_EQ(recovery.VolumeContext.DevicePath, "Lost logical drive 0");
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  ASSERT_NE(recovery.Tree.RootItem, nullptr);
  EXPECT_TRUE(window_.Boxes.empty());

  // TearDown calls CloseVolume once more after this test, so it must also work with nothing open.
  EXPECT_TRUE(CloseVolume(recovery));
  EXPECT_EQ(recovery.VolumeContext.DeviceHandle, nullptr);
  EXPECT_EQ(recovery.VolumeContext.Partition, PartitionRecord{});
  EXPECT_EQ(recovery.Tree.RootItem, nullptr);
  EXPECT_TRUE(recovery.LostPartitionList.empty());
  EXPECT_TRUE(recovery.Mft.MftRunList.empty());
  EXPECT_EQ(recovery.Mft.MftRecordCount, 0u);

  // The closed Recovery is used again to show that it still takes a new source. The window has had
  // no box so far, so exactly one is expected.
  EXPECT_EQ(OpenPhysicalDisk(recovery, "/nonexistent/disk", &window_).Error, ENOENT);
  EXPECT_EQ(window_.Boxes.size(), 1u);
}

}  // namespace
}  // namespace velmora
