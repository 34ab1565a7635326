// The lost-partition sweep on whole-disk images whose partition table was wiped, its probe plan,
// the fields and duplicates of found volumes, progress and stop, and the command line over it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "partitions/found_volume.h"
#include "partitions/lost_drive_info.h"
#include "partitions/lost_partition_list.h"
#include "partitions/lost_partition_search.h"
#include "partitions/probe_plan.h"
#include "platform/disk_geometry.h"
#include "presentation/size_text.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/boot_sector.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

using test::RecordingPage;

// A source whose chosen sectors read as zeros: a boot sector wiped without copying the image.
class WipedSectorsDevice final : public Device {
 public:
  WipedSectorsDevice(std::unique_ptr<Device> inner, std::set<std::uint64_t> wiped)
      : inner_(std::move(inner)), wiped_(std::move(wiped)) {}
  // The inner device fills the buffer first, then the wiped sectors inside the range are
  // overwritten with zeros. Only a sector's first byte is checked against the range, so reads have
  // to cover whole sectors.
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (!inner_->ReadAt(offset, buffer)) return false;
    for (const std::uint64_t sector : wiped_) {
      const std::uint64_t at = sector * kSectorSize;
      if (at >= offset && at < offset + buffer.size()) {
        std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(at - offset), kSectorSize, 0);
      }
    }
    // The MFT scan reads ahead on a thread of its own while the scan reads too.
    const std::lock_guard<std::mutex> lock(readsLock_);
    Reads.push_back({offset, buffer.size()});
    return true;
  }
  std::uint64_t Size() const override { return inner_->Size(); }
  // Successful reads as byte offset and length. ReadAt appends to it under readsLock_.
  std::vector<std::pair<std::uint64_t, std::size_t>> Reads;

 private:
  std::mutex readsLock_;
  std::unique_ptr<Device> inner_;
  std::set<std::uint64_t> wiped_;
};

// A disk of zeros of any size, with a few sectors set; counts what is read.
class SparseDisk final : public Device {
 public:
  explicit SparseDisk(std::uint64_t sectors) : size_(sectors * kSectorSize) {}
  // The bytes are copied whole into a read, so they must not be longer than one sector. Setting a
  // sector again replaces it.
  void Put(std::uint64_t sector, const std::vector<std::uint8_t>& bytes) {
    sectors_[sector] = bytes;
  }
  // A read that touches this sector fails as a whole, including the good sectors beside it.
  void Fail(std::uint64_t sector) { bad_.insert(sector); }
  // Works in whole sectors. The failing returns come before the counters, so Requests and
  // BytesRead cover successful reads alone. Only the start of a read is checked against the disk's
  // size, so one that begins inside and runs past the end succeeds.
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    const std::uint64_t first = offset / kSectorSize;
    const std::uint64_t count = buffer.size() / kSectorSize;
    for (std::uint64_t s = first; s < first + count; ++s) {
      if (bad_.contains(s)) return false;
    }
    if (offset >= size_) return false;
    ++Requests;
    BytesRead += buffer.size();
    for (std::uint64_t s = first; s < first + count; ++s) {
      if (auto it = sectors_.find(s); it != sectors_.end()) {
        std::copy(it->second.begin(), it->second.end(),
                  buffer.begin() + static_cast<std::ptrdiff_t>((s - first) * kSectorSize));
      }
    }
    return true;
  }
  std::uint64_t Size() const override { return size_; }
  std::uint64_t Requests = 0;
  std::uint64_t BytesRead = 0;

 private:
  std::uint64_t size_;
  std::map<std::uint64_t, std::vector<std::uint8_t>> sectors_;
  std::set<std::uint64_t> bad_;
};

// A missing or short file leaves zeros in the sector. The signature checks in SetUp then fail
// instead of a test further on.
std::vector<std::uint8_t> SectorOf(const std::string& path, std::uint64_t sector) {
  std::vector<std::uint8_t> bytes(kSectorSize);
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sector * kSectorSize));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// WorkerActive has to be 1 before the search starts, because clearing it, as some tests do from
// OnMessage, is what stops the sweep. With 63 sectors a track, 255 heads make the cylinders of 255
// * 63 = 16,065 sectors that the tests count in.
void Sweep(Recovery& recovery, std::unique_ptr<Device> disk, WorkerPage& page,
           std::uint32_t heads = 255) {
  OpenPhysicalDisk(recovery, std::move(disk), "disk");
  page.WorkerActive = 1;
  SearchLostPartitions(recovery.VolumeContext, recovery.LostPartitionList, page, heads);
  page.WorkerActive = 0;
}

// Sweeps a fixture disk with some sectors wiped; false when the fixture is missing.
bool SweepFixture(Recovery& recovery, const std::string& name, const std::set<std::uint64_t>& wiped,
                  WorkerPage& page) {
  // A missing fixture returns before recovery is touched, so an earlier sweep's list would still
  // be there. Callers have to check the result first.
  const std::string path = test::FixturePath(name);
  int error = 0;
  auto file = path.empty() ? nullptr : FileDevice::Open(path, error);
  if (!file) return false;
  Sweep(recovery, std::make_unique<WipedSectorsDevice>(std::move(file), wiped), page);
  return true;
}

struct Expected {
  std::uint8_t FileSystem;
  std::uint64_t StartSector;
  std::uint64_t TotalSectors;
  std::uint64_t BackupBootSector;
  std::uint64_t SerialNumber;  // 0: not checked (NTFS serials change with every fixture build)
};

std::string Describe(const std::vector<PartitionRecord>& list) {
  std::ostringstream out;
  for (const PartitionRecord& p : list) {
    // The file system is a byte and would print as a character without int{}. The stream is set
    // back to decimal after the serial so that the next line's sectors stay readable.
    out << "fs " << int{p.FileSystem} << " start " << p.StartSector << " total " << p.TotalSectors
        << " backup " << p.BackupBootSector << " serial " << std::hex << p.SerialNumber << std::dec
        << "\n";
  }
  return out.str();
}

struct SweepCase {
  const char* Name;
  const char* Image;
  std::set<std::uint64_t> Wiped;
  std::vector<Expected> Found;
};

// Each case wipes chosen boot sectors and compares the complete list in order, so an extra volume
// fails as much as a missing one. The same Recovery serves all cases, which also shows that a new
// sweep replaces the previous list.
TEST(LostPartitionSweep, FindsTheVolumesOfWipedTables) {
  Recovery recovery;
  // The FAT16 twins start at 6 * 16,065 = 96,390 and 12 * 16,065 = 192,780; serial and size agree,
  // yet both stay because they lie apart. The NTFS volume at 63 has its backup at 63 + 1,606,436 =
  // 1,606,499. Found through its main boot sector, the backup is given as the next multiple of 63,
  // which is 1,606,500; found through the backup itself, it is the exact sector. On 1 MiB
  // boundaries both ways give the same: 2,048 + 32,767 = 34,815.
  const std::vector<SweepCase> cases = {
      {"FAT32 at 63 and two FAT16 twins",
       "lost_chs.img",
       {},
       {{FS_FAT32, 63, 81921, 69, 0x1234ABCD},
        {FS_FAT16, 96390, 65985, 0, 0x5A5A0001},
        {FS_FAT16, 192780, 65985, 0, 0x5A5A0001}}},
      {"FAT32 at 63 from its backup at 69",
       "lost_chs.img",
       {63},
       {{FS_FAT32, 63, 81921, 69, 0x1234ABCD},
        {FS_FAT16, 96390, 65985, 0, 0x5A5A0001},
        {FS_FAT16, 192780, 65985, 0, 0x5A5A0001}}},
      {"NTFS ending with cylinder 99, backup found as a duplicate",
       "lost_ntfs_chs.img",
       {},
       {{FS_NTFS, 63, 1606437, 1606500, 0}}},
      {"NTFS at 63 from its backup at 1,606,499",
       "lost_ntfs_chs.img",
       {63},
       {{FS_NTFS, 63, 1606437, 1606499, 0}}},
      {"NTFS and FAT32 on 1 MiB boundaries",
       "lost_aligned.img",
       {},
       {{FS_NTFS, 2048, 32768, 34815, 0}, {FS_FAT32, 36864, 81921, 36870, 0x0A1B2C3D}}},
      {"NTFS and FAT32 on 1 MiB boundaries from their backups",
       "lost_aligned.img",
       {2048, 36864},
       {{FS_NTFS, 2048, 32768, 34815, 0}, {FS_FAT32, 36864, 81921, 36870, 0x0A1B2C3D}}},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingPage page;
    ASSERT_TRUE(SweepFixture(recovery, c.Image, c.Wiped, page)) << c.Image << " is missing";
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(recovery.LostPartitionList.size(), c.Found.size())
        << Describe(recovery.LostPartitionList);
    for (std::size_t i = 0; i < c.Found.size(); ++i) {
      const PartitionRecord& p = recovery.LostPartitionList[i];
      const Expected& e = c.Found[i];
      EXPECT_EQ(p.FileSystem, e.FileSystem) << i;
      EXPECT_EQ(p.StartSector, e.StartSector) << i;
      EXPECT_EQ(p.TotalSectors, e.TotalSectors) << i;
      EXPECT_EQ(p.BackupBootSector, e.BackupBootSector) << i;
      if (e.SerialNumber != 0) {
        EXPECT_EQ(p.SerialNumber, e.SerialNumber) << i;
      }
      // Only the five fields the sweep learns are set.
      PartitionRecord bare;
      // bare starts from the defaults and takes over the five fields, so it differs from p only if
      // some other field does not hold its default.
      bare.FileSystem = p.FileSystem;
      bare.StartSector = p.StartSector;
      bare.TotalSectors = p.TotalSectors;
      bare.BackupBootSector = p.BackupBootSector;
      bare.SerialNumber = p.SerialNumber;
      EXPECT_EQ(p, bare) << i;
    }
  }
  CloseVolume(recovery);
}

// Every found volume, copied over the partition record, prepares and lists what was put on it.
TEST(LostPartitionSweep, FoundVolumesScanLikeTheirManifests) {
  Recovery recovery;
  struct Case {
    const char* Image;
    std::set<std::uint64_t> Wiped;
  };
  const std::vector<Case> cases = {{"lost_chs.img", {}},      {"lost_chs.img", {63}},
                                   {"lost_ntfs_chs.img", {}}, {"lost_ntfs_chs.img", {63}},
                                   {"lost_aligned.img", {}},  {"lost_aligned.img", {2048, 36864}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Image) + (c.Wiped.empty() ? "" : " wiped"));
    RecordingPage page;
    ASSERT_TRUE(SweepFixture(recovery, c.Image, c.Wiped, page));
    // A copy, so that the loop does not depend on what preparing and scanning do to recovery.
    const std::vector<PartitionRecord> found = recovery.LostPartitionList;
    // Cuts off ".img", so "lost_chs.img" looks up the manifest "lost_chs".
    const std::string imageName = std::string(c.Image).substr(0, std::string(c.Image).size() - 4);
    ASSERT_FALSE(test::ReadManifest(imageName).empty());
    for (std::size_t i = 0; i < found.size(); ++i) {
      const PartitionRecord& volume = found[i];
      SCOPED_TRACE("volume at " + std::to_string(volume.StartSector));
      // The index refers to recovery.LostPartitionList, which has the same order as the copy.
      ASSERT_TRUE(PrepareLostPartition(recovery, i).Ok());
      ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
      int expected = 0;
      // An image can hold several volumes, so the manifest is narrowed to the one that starts at
      // this sector.
      for (const auto& [line, path] : test::VolumeManifest(imageName, volume.StartSector)) {
        ++expected;
        const RecoveredItem* item = test::FindItem(recovery, path);
        ASSERT_NE(item, nullptr) << path;
        EXPECT_EQ(item->IsFolder(), line.Kind == "dir") << path;
        // Sizes are compared for files alone; a folder's size is not checked.
        if (line.Kind == "file") {
          EXPECT_EQ(item->Size, line.Size) << path;
        }
        EXPECT_EQ(item->IsInUse(), line.State == "live") << path;
      }
      // If the manifest had no lines for this start sector, the loop above would pass without
      // checking anything.
      EXPECT_GT(expected, 0);
    }
  }
  CloseVolume(recovery);
}

TEST(LostPartitionSweep, ReportsEveryCylinderAndStopsBetweenCylinders) {
  Recovery recovery;
  const std::uint64_t cylinder = 16065;
  {
    RecordingPage page;
    ASSERT_TRUE(SweepFixture(recovery, "lost_chs.img", {}, page));
    // 17 * 16,065 is exactly 273,105, so there is no partial cylinder at the end.
    ASSERT_EQ(page.Messages.size(), 17u);  // 273,105 sectors are 17 cylinders
    for (std::size_t i = 0; i < page.Messages.size(); ++i) {
      EXPECT_EQ(page.Messages[i].Message, WM_SEARCH_PROGRESS);
      // A message carries the first sector of the cylinder about to be searched and the disk's
      // sector count, so the first one reports 0.
      EXPECT_EQ(page.Messages[i].WParam, i * cylinder);
      EXPECT_EQ(page.Messages[i].LParam, 273105u);
    }
  }
  // Stopped when cylinder 8 is announced: the FAT32 and the first FAT16 (cylinder 6) stay.
  RecordingPage page;
  page.OnMessage = [&](std::uint32_t, std::uint64_t sector, std::uint64_t) {
    // Cylinder starts count from 0, so the eighth message is the one with sector 7 * 16,065 =
    // 112,455. The FAT16 at 96,390 lies in the cylinder before it and has been found; the one at
    // 192,780 is not reached.
    if (sector >= 7 * cylinder) page.WorkerActive = 0;
  };
  ASSERT_TRUE(SweepFixture(recovery, "lost_chs.img", {}, page));
  EXPECT_EQ(page.Messages.size(), 8u);
  ASSERT_EQ(recovery.LostPartitionList.size(), 2u) << Describe(recovery.LostPartitionList);
  EXPECT_EQ(recovery.LostPartitionList[0].FileSystem, FS_FAT32);
  EXPECT_EQ(recovery.LostPartitionList[1].StartSector, 96390u);
  CloseVolume(recovery);
  // Closing the volume empties the list of lost partitions as well.
  EXPECT_TRUE(recovery.LostPartitionList.empty());
}

TEST(LostPartitionSweep, ScalesProgressOfDisksBeyond32BitSectorCounts) {
  Recovery recovery;
  // A total that fits in 32 bits goes through unchanged.
  EXPECT_EQ(SearchProgressValues(16065, 1000000),
            (std::pair<std::uint32_t, std::uint32_t>{16065, 1000000}));
  // One halving leaves about 1.5 * 2^32, still too large for 32 bits, so the total is shifted by
  // two to about 0.75 * 2^32. The position is shifted by the same amount, which keeps the ratio.
  const std::uint64_t total = (std::uint64_t{3} << 32) + 12345;  // about 6 TiB
  const auto [done, all] = SearchProgressValues(total / 2, total);
  EXPECT_EQ(all, total >> 2);
  EXPECT_NEAR(static_cast<double>(done) / all, 0.5, 1e-6);
  const auto [last, all2] = SearchProgressValues(total - 1, total);
  // The two can be equal, since shifting drops the low bits: 12,344 >> 2 and 12,345 >> 2 are both
  // 3,086. The position must not come out above the total.
  EXPECT_LE(last, all2);

  // The sweep itself sends the scaled pair.
  auto disk = std::make_unique<SparseDisk>(total);
  RecordingPage page;
  page.OnMessage = [&](std::uint32_t, std::uint64_t, std::uint64_t) {
    // The page stores a message before it calls OnMessage, so the size is already 3 during the
    // third one and no fourth is sent. That spares the test a sweep over the whole 6 TiB.
    if (page.Messages.size() == 3) page.WorkerActive = 0;
  };
  Sweep(recovery, std::move(disk), page);
  ASSERT_EQ(page.Messages.size(), 3u);
  // The third cylinder starts at sector 32,130, which is sent as 8,032.
  EXPECT_EQ(page.Messages[2].WParam, (2 * 16065) >> 2);
  EXPECT_EQ(page.Messages[2].LParam, total >> 2);
  CloseVolume(recovery);
}

TEST(LostPartitionSweep, ReadsAFractionOfTheDiskInFewRequests) {
  Recovery recovery;
  // 2^21 sectors of 512 bytes are 1 GiB, so this is 2^27 = 134,217,728 sectors.
  const std::uint64_t sectors = std::uint64_t{64} << 21;  // 64 GiB
  auto disk = std::make_unique<SparseDisk>(sectors);
  // The disk is moved into the sweep, so this plain pointer is the way to its counters. They are
  // read before CloseVolume.
  SparseDisk* view = disk.get();
  RecordingPage page;
  Sweep(recovery, std::move(disk), page);
  // Rounded up, because the partial cylinder at the end is searched and reported too: 8,354 full
  // ones and one of 10,718 sectors make 8,355.
  const std::uint64_t cylinders = (sectors + 16064) / 16065;
  const std::uint64_t boundaries = sectors / kAlignmentSectors;
  EXPECT_EQ(page.Messages.size(), cylinders);
  // At most one percent of the disk may be read, which rules out any approach that reads it from
  // end to end.
  EXPECT_LE(view->BytesRead, sectors * kSectorSize / 100);
  // The three probes of a boundary share one read; a cylinder needs at most three more.
  EXPECT_LE(view->Requests, boundaries + 3 * cylinders);
  CloseVolume(recovery);
}

TEST(LostPartitionSweep, ZeroHeadsStillAdvances) {
  Recovery recovery;
  RecordingPage page;
  // A cylinder of 0 * 63 sectors would leave the sweep at sector 0 without end. The expected step
  // is 16,065, the same as with 255 heads, so 40,000 sectors give cylinders at 0, 16,065 and
  // 32,130.
  Sweep(recovery, std::make_unique<SparseDisk>(40000), page, 0);
  ASSERT_EQ(page.Messages.size(), 3u);
  EXPECT_EQ(page.Messages[1].WParam, 16065u);
  CloseVolume(recovery);
}

// Boot sectors lifted from the fixtures, placed by hand where a rule decides.
class PlacedBootSectors : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  // A fatal failure in SetUp keeps the test body from running. The three type checks make a
  // changed fixture fail here, where the cause is plain, and not as a puzzling result of a sweep.
  void SetUp() override {
    const std::string chs = test::FixturePath("lost_chs.img");
    const std::string aligned = test::FixturePath("lost_aligned.img");
    ASSERT_FALSE(chs.empty() || aligned.empty());
    fat32_ = SectorOf(chs, 63);
    fat16_ = SectorOf(chs, 96390);
    ntfs_ = SectorOf(aligned, 2048);
    ASSERT_TRUE(IsFat32BootSector(BootSector(std::span<const std::uint8_t>(fat32_).first<512>())));
    ASSERT_TRUE(IsFat16BootSector(BootSector(std::span<const std::uint8_t>(fat16_).first<512>())));
    ASSERT_TRUE(IsNtfsBootSector(BootSector(std::span<const std::uint8_t>(ntfs_).first<512>())));
  }
  std::vector<std::uint8_t> fat32_, fat16_, ntfs_;
};

// The layout decides: FAT32's fields in a FAT16 boot sector do not make it a FAT32.
TEST_F(PlacedBootSectors, Fat32FieldsInAFat16SectorLeaveItFat16) {
  std::vector<std::uint8_t> both = fat16_;
  // Inside the FAT16 volume label: root cluster 2, FSInfo 1, backup 6 as FAT32 has them.
  const std::array<std::uint8_t, 8> fat32Fields = {2, 0, 0, 0, 1, 0, 6, 0};
  // The eight bytes cover 0x2C to 0x33 in little-endian order: 2 in four bytes, then 1 and 6 in
  // two bytes each.
  std::copy(fat32Fields.begin(), fat32Fields.end(), both.begin() + 0x2C);
  const BootSector view(std::span<const std::uint8_t>(both).first<512>());
  // Both predicates are checked before the sweep, so a wrong result below can be traced either to
  // the type test or to the search.
  ASSERT_TRUE(IsFat16BootSector(view));
  ASSERT_FALSE(IsFat32BootSector(view));
  auto disk = std::make_unique<SparseDisk>(40000);
  // Sector 63 is a track start but no 1 MiB boundary, so a single probe role decides here.
  disk->Put(63, both);
  RecordingPage page;
  Sweep(recovery, std::move(disk), page);
  ASSERT_EQ(recovery.LostPartitionList.size(), 1u) << Describe(recovery.LostPartitionList);
  EXPECT_EQ(recovery.LostPartitionList[0].FileSystem, FS_FAT16);
  EXPECT_EQ(recovery.LostPartitionList[0].StartSector, 63u);
  // 0 stands for no backup. Had the planted 6 been believed, this would be 69.
  EXPECT_EQ(recovery.LostPartitionList[0].BackupBootSector, 0u);
  CloseVolume(recovery);
}

TEST_F(PlacedBootSectors, FatSixteenReadTwiceIsOneVolume) {
  // Sector 0 is both the first cylinder's start and a 1 MiB boundary.
  auto disk = std::make_unique<SparseDisk>(40000);
  disk->Put(0, fat16_);
  RecordingPage page;
  Sweep(recovery, std::move(disk), page);
  EXPECT_EQ(recovery.LostPartitionList.size(), 1u) << Describe(recovery.LostPartitionList);
  CloseVolume(recovery);
}

TEST_F(PlacedBootSectors, ACloneElsewhereIsAVolumeOfItsOwn) {
  // The NTFS boot sector (n = 32,767) at 2,048 with its backup at 34,815, and a copy of the
  // whole volume at 40,960: same serial and size, but it lies apart.
  auto disk = std::make_unique<SparseDisk>(250000);
  disk->Put(2048, ntfs_);
  disk->Put(34815, ntfs_);
  disk->Put(40960, ntfs_);
  // The clone's backup, at 73,727, lies as far from its main sector as the original's does, so
  // both pairs are complete.
  disk->Put(40960 + 32767, ntfs_);
  // A FAT32 boot sector (81,920 sectors) with its backup, and a clone right after it.
  for (const std::uint64_t start : {75776u, 75776u + 81920u}) {
    disk->Put(start, fat32_);
    disk->Put(start + 6, fat32_);
  }
  RecordingPage page;
  Sweep(recovery, std::move(disk), page);
  // Eight boot sectors make four volumes, since a backup joins its main sector. They are listed in
  // the order of their start sectors.
  ASSERT_EQ(recovery.LostPartitionList.size(), 4u) << Describe(recovery.LostPartitionList);
  EXPECT_EQ(recovery.LostPartitionList[0].StartSector, 2048u);
  EXPECT_EQ(recovery.LostPartitionList[1].StartSector, 40960u);
  EXPECT_EQ(recovery.LostPartitionList[2].StartSector, 75776u);
  EXPECT_EQ(recovery.LostPartitionList[3].StartSector, 75776u + 81920u);
  CloseVolume(recovery);
}

TEST_F(PlacedBootSectors, ABadSectorNextToABootSectorHidesOnlyItself) {
  auto disk = std::make_unique<SparseDisk>(40000);
  disk->Put(63, fat32_);
  // The failure hits the shared read as a whole, so the volume can only be found if sector 63 is
  // then read without 64. No backup is placed at 69 that could give it away instead.
  disk->Fail(64);  // shares the read of sectors 63 to 69
  RecordingPage page;
  Sweep(recovery, std::move(disk), page);
  ASSERT_EQ(recovery.LostPartitionList.size(), 1u);
  EXPECT_EQ(recovery.LostPartitionList[0].StartSector, 63u);
  CloseVolume(recovery);
}

TEST_F(PlacedBootSectors, AnNtfsBackupLargerThanItsOffsetIsNoVolume) {
  // n = 32,767 sectors cannot end at sector 2,047 or 16,064: the volume would start before 0.
  auto disk = std::make_unique<SparseDisk>(40000);
  // 2,047 is the sector before the first boundary and 16,064 the last of the first cylinder, both
  // places where an NTFS backup is looked for. Sector numbers are unsigned, so 2,047 - 32,767
  // would wrap to a huge start; such a candidate has to be dropped.
  disk->Put(2047, ntfs_);
  disk->Put(16064, ntfs_);
  RecordingPage page;
  Sweep(recovery, std::move(disk), page);
  EXPECT_TRUE(recovery.LostPartitionList.empty()) << Describe(recovery.LostPartitionList);
  CloseVolume(recovery);
}

// Calls FoundVolume directly, without a disk or a sweep, so each row tests one boot sector under
// one probe role. The role decides which file systems are accepted there and how the missing end
// of the volume is worked out.
TEST_F(PlacedBootSectors, FieldsFollowTheProbeThatFoundThem) {
  const auto view = [](const std::vector<std::uint8_t>& b) {
    return BootSector(std::span<const std::uint8_t>(b).first<512>());
  };
  struct Row {
    const char* Name;
    // Points at the fixture's sectors rather than copying them, so the rows must not outlive the
    // fixture.
    const std::vector<std::uint8_t>* Sector;
    Probe At;
    bool Found;
    std::uint8_t FileSystem;
    std::uint64_t Start, Backup;
  };
  const std::uint64_t n = 32767;  // the NTFS fixture's count
  // On the old track layout the derived end is moved to a multiple of 63. From 63 the backup is at
  // 32,830, raised to 32,886. From a backup at 48,194 the start is 15,427, lowered to 15,372. On 1
  // MiB boundaries nothing is rounded: a backup at 40,959 gives the start 8,192. Where Found is
  // false, the remaining values are not looked at.
  const std::vector<Row> rows = {
      {"NTFS main on a track, backup raised to 63",
       &ntfs_,
       {63, ProbeRole::TrackStart},
       true,
       FS_NTFS,
       63,
       (63 + n + 62) / 63 * 63},
      {"NTFS main on a boundary, exact backup",
       &ntfs_,
       {4096, ProbeRole::AlignedStart},
       true,
       FS_NTFS,
       4096,
       4096 + n},
      {"NTFS backup at a cylinder end, start lowered to 63",
       &ntfs_,
       {16065 * 3 - 1, ProbeRole::CylinderEndLast},
       true,
       FS_NTFS,
       (16065 * 3 - 1 - n) / 63 * 63,
       16065 * 3 - 1},
      {"NTFS backup before a boundary, exact start",
       &ntfs_,
       {40959, ProbeRole::AlignedNtfsBackup},
       true,
       FS_NTFS,
       40959 - n,
       40959},
      {"NTFS is not looked for at 6", &ntfs_, {6, ProbeRole::CylinderStartBackup}, false, 0, 0, 0},
      {"FAT32 backup 6 after a boundary",
       &fat32_,
       {2054, ProbeRole::AlignedFat32Backup},
       true,
       FS_FAT32,
       2048,
       2054},
      {"FAT32 is not looked for at a cylinder end",
       &fat32_,
       {16064, ProbeRole::CylinderEndLast},
       false,
       0,
       0,
       0},
      {"FAT16 anywhere but the boundary backups",
       &fat16_,
       {16063, ProbeRole::CylinderEndSecond},
       true,
       FS_FAT16,
       16063,
       0},
      {"FAT16 is not taken at a boundary's NTFS backup",
       &fat16_,
       {2047, ProbeRole::AlignedNtfsBackup},
       false,
       0,
       0,
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const auto found = FoundVolume(view(*r.Sector), r.At);
    // Fatal, so that a volume is not examined when none was found. Rows that expect none end at
    // the next line.
    ASSERT_EQ(found.has_value(), r.Found);
    if (!found) continue;
    EXPECT_EQ(found->FileSystem, r.FileSystem);
    EXPECT_EQ(found->StartSector, r.Start);
    EXPECT_EQ(found->BackupBootSector, r.Backup);
  }
}

// A volume with 4096-byte sectors: counts come out in 512-byte sectors, its FAT32 backup lies 6
// of its own sectors in, and copies where a 512-byte probe meets them are no such volume's.
TEST_F(PlacedBootSectors, VolumesWithLargerSectorsAreCountedInOurSectors) {
  std::vector<std::uint8_t> fat32 = fat32_, ntfs = ntfs_;
  // Bytes 0x0B and 0x0C hold the sector size in little-endian order: 0x00 and 0x10 make 0x1000,
  // which is 4,096. The other fields stay, so the counts now mean sectors eight times as large.
  fat32[0x0B] = ntfs[0x0B] = 0x00;  // 4096 bytes a sector
  fat32[0x0C] = ntfs[0x0C] = 0x10;
  const auto at = [](const std::vector<std::uint8_t>& b, Probe probe) {
    return FoundVolume(BootSector(std::span<const std::uint8_t>(b).first<512>()), probe);
  };
  const auto f = at(fat32, {2048, ProbeRole::AlignedStart});
  ASSERT_TRUE(f.has_value());
  // 6 sectors of 4,096 bytes are 48 of 512.
  EXPECT_EQ(f->BackupBootSector, 2048u + 48);
  // The count and the one sector added to it are both scaled: 81,921 * 8 = 655,368.
  EXPECT_EQ(f->TotalSectors, (81920u + 1) * 8);
  const auto n = at(ntfs, {2048, ProbeRole::AlignedStart});
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->TotalSectors, (32767u + 1) * 8);
  // The distance to the backup is 32,767 * 8 = 262,136 sectors, so it lies at 264,184.
  EXPECT_EQ(n->BackupBootSector, 2048u + 32767 * 8);
  // This probe looks 6 sectors of 512 bytes after a boundary, but such a volume keeps its backup
  // 48 after its start, so a hit here does not lead back to 2,048.
  EXPECT_FALSE(at(fat32, {2054, ProbeRole::AlignedFat32Backup}).has_value());
  // 300,000 is more than the 262,136 sectors the volume would need before it, so the refusal does
  // not come from a start below 0.
  EXPECT_FALSE(at(ntfs, {300000, ProbeRole::AlignedNtfsBackup}).has_value());
}

TEST(LostPartitionProbes, CylinderPlanKeepsTheSixProbesAndAddsBoundaries) {
  // The arguments are the cylinder's first sector, its length and the disk's sector count. The
  // largest 64-bit value means that no boundary is cut off by the end of the disk.
  const auto probes = CylinderProbes(16065, 16065, ~std::uint64_t{0});
  ASSERT_TRUE(std::is_sorted(probes.begin(), probes.end(),
                             [](const Probe& a, const Probe& b) { return a.Sector < b.Sector; }));
  // Grouped by role, because probes of different roles can fall on the same sector and the order
  // alone would not tell them apart.
  std::map<ProbeRole, std::vector<std::uint64_t>> byRole;
  for (const Probe& p : probes) byRole[p.Role].push_back(p.Sector);
  // The six fixed probes lie at s, s + 6, s + 63 and s + 69 and on the last two sectors of the
  // cylinder. For s = 16,065 these last two are 32,128 and 32,129.
  EXPECT_EQ(byRole[ProbeRole::CylinderStart], std::vector<std::uint64_t>{16065});
  EXPECT_EQ(byRole[ProbeRole::CylinderStartBackup], std::vector<std::uint64_t>{16071});
  EXPECT_EQ(byRole[ProbeRole::TrackStart], std::vector<std::uint64_t>{16128});
  EXPECT_EQ(byRole[ProbeRole::TrackStartBackup], std::vector<std::uint64_t>{16134});
  EXPECT_EQ(byRole[ProbeRole::CylinderEndSecond], std::vector<std::uint64_t>{32128});
  EXPECT_EQ(byRole[ProbeRole::CylinderEndLast], std::vector<std::uint64_t>{32129});
  // Boundaries 16384 ... 30720 lie inside; 32768 - 1 is past the end.
  EXPECT_EQ(byRole[ProbeRole::AlignedStart],
            (std::vector<std::uint64_t>{16384, 18432, 20480, 22528, 24576, 26624, 28672, 30720}));
  // A boundary b adds probes at b - 1, b, b + 6 and b + 12. The first inside is 16,384, which
  // gives 16,383, and the last is 30,720, which gives 30,726 and 30,732.
  EXPECT_EQ(byRole[ProbeRole::AlignedNtfsBackup].front(), 16383u);
  EXPECT_EQ(byRole[ProbeRole::AlignedFat32Backup].back(), 30726u);
  EXPECT_EQ(byRole[ProbeRole::AlignedExfatBackup].back(), 30732u);

  // A boundary's probes that straddle two cylinders go to the cylinder they lie in.
  const auto first = CylinderProbes(0, 2050, ~std::uint64_t{0});
  const auto second = CylinderProbes(2050, 2050, ~std::uint64_t{0});
  const auto has = [](const std::vector<Probe>& v, std::uint64_t s, ProbeRole r) {
    return std::any_of(v.begin(), v.end(),
                       [&](const Probe& p) { return p.Sector == s && p.Role == r; });
  };
  EXPECT_TRUE(has(first, 2047, ProbeRole::AlignedNtfsBackup));
  EXPECT_TRUE(has(first, 2048, ProbeRole::AlignedStart));
  EXPECT_TRUE(has(second, 2054, ProbeRole::AlignedFat32Backup));
  EXPECT_FALSE(has(first, 2054, ProbeRole::AlignedFat32Backup));
  // Past the disk's end no boundary is probed.
  EXPECT_FALSE(has(CylinderProbes(0, 16065, 3000), 4096, ProbeRole::AlignedStart));

  // One head: the cylinder's last two sectors come after s + 63 and s + 69, and the boundary
  // probes go in by sector around the six.
  const auto sectorsOf = [](const std::vector<Probe>& v) {
    std::vector<std::uint64_t> out;
    for (const Probe& p : v) out.push_back(p.Sector);
    return out;
  };
  // With 63 sectors the cylinder ends at 125, yet 126 and 132 are still probed although they lie
  // beyond it. The list is therefore not sorted: 124 and 125 keep their place as the last of the
  // six.
  EXPECT_EQ(sectorsOf(CylinderProbes(63, 63, ~std::uint64_t{0})),
            (std::vector<std::uint64_t>{63, 69, 126, 132, 124, 125}));
  // The cylinder covers 2,016 to 2,078 and holds boundary 2,048. Its four probes, 2,047 to 2,060,
  // go between 2,022 and 2,079, and the six keep their order among themselves.
  const auto oneHead = CylinderProbes(2016, 63, ~std::uint64_t{0});
  EXPECT_EQ(sectorsOf(oneHead), (std::vector<std::uint64_t>{2016, 2022, 2047, 2048, 2054, 2060,
                                                            2079, 2085, 2077, 2078}));
  // The positions in the list tie a role to its sector: 2,054, 2,060 and 2,077.
  EXPECT_EQ(oneHead[4].Role, ProbeRole::AlignedFat32Backup);
  EXPECT_EQ(oneHead[5].Role, ProbeRole::AlignedExfatBackup);
  EXPECT_EQ(oneHead[8].Role, ProbeRole::CylinderEndSecond);

  // Probes that lie close together share a read, with steps of up to 6 sectors here, while the
  // step from 12 to 63 starts a new one. The 8 does not limit the length of a read, as the first
  // one spans 13 sectors.
  const auto reads = GroupProbeReads(CylinderProbes(0, 16065, ~std::uint64_t{0}), 8);
  ASSERT_GE(reads.size(), 3u);
  // 0 and 6, also boundary 0 with its FAT32 backup and its exFAT backup region at 12
  EXPECT_EQ(reads[0].FirstSector, 0u);
  EXPECT_EQ(reads[0].SectorCount, 13u);
  // Sectors 0 and 6 are probed in two roles each and 12 in one. Boundary 0 has no probe for the
  // sector before it.
  EXPECT_EQ(reads[0].Probes.size(), 5u);
  EXPECT_EQ(reads[1].FirstSector, 63u);
  // 63 to 69: the track start and its FAT32 backup.
  EXPECT_EQ(reads[1].SectorCount, 7u);
  EXPECT_EQ(reads[2].FirstSector, 2047u);  // b - 1, b, b + 6, b + 12 in one read
  EXPECT_EQ(reads[2].SectorCount, 14u);
}

TEST(LostPartitionLabels, DescribeAsTheDriveListDoes) {
  EXPECT_EQ(FormatSize(734003200), "700.00 MB");
  EXPECT_EQ(FormatSize(524288), "512.00 KB");
  EXPECT_EQ(FormatSize(1073741824), "1.00 GB");
  // Sizes below 1 KB show as zero: 1,023 bytes become neither 0.99 nor a rounded 1.00.
  EXPECT_EQ(FormatSize(1023), "0.00 KB");
  PartitionRecord ntfs;
  ntfs.FileSystem = FS_NTFS;
  ntfs.SerialNumber = 0x6D12E85D5319000Full;
  ntfs.TotalSectors = 1606437;
  const LostDriveInfo a = DescribeLostPartition(0, ntfs);
  EXPECT_EQ(a.Letter, "Lost logical drive 0");
  EXPECT_EQ(a.FileSystemText, "NTFS");
  // NTFS serials are shown as lower-case hexadecimal digits, while the FAT serial below is shown
  // in decimal: 0x1234ABCD becomes 305441741.
  EXPECT_EQ(a.SerialText, "6d12e85d5319000f");
  // 1,606,437 * 512 = 822,495,744 bytes, divided by 1,048,576.
  EXPECT_EQ(a.SizeText, "784.39 MB");
  PartitionRecord fat;
  fat.FileSystem = FS_FAT32;
  fat.SerialNumber = 0x1234ABCD;
  const LostDriveInfo b = DescribeLostPartition(3, fat);
  // The number in the name is the index passed in; nothing in the record sets it.
  EXPECT_EQ(b.Letter, "Lost logical drive 3");
  EXPECT_EQ(b.FileSystemText, "FAT32");
  EXPECT_EQ(b.SerialText, "305441741");
  fat.FileSystem = FS_FAT16;
  EXPECT_EQ(DescribeLostPartition(1, fat).FileSystemText, "FAT16");
}

TEST(LostPartitionGeometry, ImageFilesCountAs255Heads) {
  const std::string path = test::FixturePath("lost_aligned.img");
  ASSERT_FALSE(path.empty());
  int error = 0;
  const auto file = FileDevice::Open(path, error);
  ASSERT_TRUE(file);
  // The same value as the default of Sweep, so an image file is searched in cylinders of 16,065
  // sectors as in the tests above.
  EXPECT_EQ(DiskHeads(*file), 255u);
}

}  // namespace
}  // namespace velmora
