// Opening a source the way every front end does: logical drives and images by path or by an
// already open descriptor, a disk for the sweep and a volume found on it, what each failure
// reports, and the whole-session reset.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
  const std::vector<Case> cases = {
      {test::FixturePath("fat16.img"), OpenStatus::Ready, FS_FAT16, 0, 0},
      {test::FixturePath("fat32.img"), OpenStatus::Ready, FS_FAT32, 0, 0},
      {test::FixturePath("ntfs.img"), OpenStatus::Ready, FS_NTFS, 0, 0},
      // A whole disk starts with its partition table, not with a volume.
      {test::FixturePath("lost_aligned.img"), OpenStatus::NotRecognized, FS_FAT16, 147, 0},
      {"/nonexistent/disk.img", OpenStatus::CannotOpen, FS_NONE, 147, ENOENT},
      {"/tmp", OpenStatus::CannotOpen, FS_NONE, 147, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_FALSE(c.Path.empty());
    window_.Boxes.clear();
    const OpenResult result = OpenLogicalDrive(recovery, c.Path, &window_);
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_EQ(result.Ok(), c.Status == OpenStatus::Ready);
    EXPECT_EQ(result.MessageId, c.MessageId);
    EXPECT_EQ(result.Error, c.Error);
    EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, c.FileSystem);
    EXPECT_EQ(recovery.VolumeContext.DevicePath, c.Path);
    EXPECT_EQ(!recovery.Mft.MftRunList.empty(), c.FileSystem == FS_NTFS);
    if (c.Status == OpenStatus::CannotOpen) {
      // Told on the main window as OpenVolume tells it, and the same text for the caller.
      const std::string text = LoadString(147) + "\n" + std::strerror(c.Error);
      EXPECT_EQ(result.MessageText(), text);
      EXPECT_EQ(window_.Boxes, std::vector<std::string>{text});
      EXPECT_EQ(recovery.VolumeContext.DeviceHandle, nullptr);
    } else {
      EXPECT_EQ(result.MessageText(), c.MessageId ? LoadString(c.MessageId) : "");
      EXPECT_TRUE(window_.Boxes.empty());  // the caller shows recognition failures
    }
  }
}

TEST_F(SourceSession, OpensADescriptorItIsGivenAndRefusesAWritableOne) {
  const std::string path = test::FixturePath("ntfs.img");
  int error = 0;
  auto device = FileDevice::FromDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC), error);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(error, 0);
  const OpenResult result = OpenLogicalDrive(recovery, std::move(device), "sdz1");
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(recovery.VolumeContext.Partition.FileSystem, FS_NTFS);
  EXPECT_EQ(recovery.VolumeContext.DevicePath, "sdz1");

  char name[] = "/tmp/velmora-rw-XXXXXX";
  const int writable = ::mkstemp(name);
  ASSERT_GE(writable, 0);
  ::unlink(name);
  EXPECT_EQ(FileDevice::FromDescriptor(writable, error), nullptr);
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(::fcntl(writable, F_GETFD), -1);  // taken over: closed on refusal too
  EXPECT_EQ(FileDevice::FromDescriptor(-1, error), nullptr);
  EXPECT_EQ(error, EBADF);
}

TEST_F(SourceSession, PreparesFoundVolumesAndClosesEverything) {
  const std::string path = test::FixturePath("lost_aligned.img");
  ASSERT_FALSE(path.empty());
  ASSERT_TRUE(OpenPhysicalDisk(recovery, path).Ok());
  ASSERT_NE(recovery.VolumeContext.DeviceHandle, nullptr);
  EXPECT_EQ(recovery.VolumeContext.Partition.TotalSectors, recovery.VolumeContext.DeviceHandle->Size() / kSectorSize);
  EXPECT_EQ(OpenedDiskHeads(recovery), kDefaultHeads);
  test::RecordingPage page;
  page.WorkerActive = 1;
  SearchLostPartitions(recovery.VolumeContext, recovery.LostPartitionList, page, OpenedDiskHeads(recovery));
  page.WorkerActive = 0;
  ASSERT_GE(recovery.LostPartitionList.size(), 2u);

  const OpenResult missing = PrepareLostPartition(recovery, recovery.LostPartitionList.size());
  EXPECT_EQ(missing.Status, OpenStatus::NoSuchVolume);
  EXPECT_EQ(missing.MessageId, 0u);

  // A node that no longer leads to a boot sector is "severely corrupted".
  recovery.LostPartitionList[1].StartSector += 1;
  recovery.LostPartitionList[1].BackupBootSector = 0;
  const OpenResult corrupted = PrepareLostPartition(recovery, 1);
  EXPECT_EQ(corrupted.Status, OpenStatus::NotRecognized);
  EXPECT_EQ(corrupted.MessageText(), LoadString(258));

  ASSERT_TRUE(PrepareLostPartition(recovery, 0).Ok());
  EXPECT_EQ(recovery.VolumeContext.Partition.StartSector, recovery.LostPartitionList[0].StartSector);
  EXPECT_EQ(recovery.VolumeContext.DevicePath, "Lost logical drive 0");
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  ASSERT_NE(recovery.Tree.RootItem, nullptr);
  EXPECT_TRUE(window_.Boxes.empty());

  EXPECT_TRUE(CloseVolume(recovery));
  EXPECT_EQ(recovery.VolumeContext.DeviceHandle, nullptr);
  EXPECT_EQ(recovery.VolumeContext.Partition, PartitionRecord{});
  EXPECT_EQ(recovery.Tree.RootItem, nullptr);
  EXPECT_TRUE(recovery.LostPartitionList.empty());
  EXPECT_TRUE(recovery.Mft.MftRunList.empty());
  EXPECT_EQ(recovery.Mft.MftRecordCount, 0u);

  EXPECT_EQ(OpenPhysicalDisk(recovery, "/nonexistent/disk", &window_).Error, ENOENT);
  EXPECT_EQ(window_.Boxes.size(), 1u);
}

}  // namespace
}  // namespace velmora
