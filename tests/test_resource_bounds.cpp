// Images crafted to make a scan run away: folders nested 100,000 deep, a FAT that claims 2^32
// clusters, an $MFT that claims 2^32 records. Each scan must end with what is there, without
// recursion deep enough to exhaust the stack. The bounds: the folder walk, pruning, adoption,
// counting and freeing keep their own stacks on the heap (memory grows with the number of items,
// never with the stack); the lost-partition sweep visits only clusters that lie within the source;
// the MFT scan reads only records within the source, 128 at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ntfs/data_runs.h"
#include "output/temporary_copy.h"
#include "platform/device.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/tree_walk.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

void Put16(std::vector<std::uint8_t>& b, std::size_t off, std::uint16_t v) {
  b[off] = static_cast<std::uint8_t>(v);
  b[off + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::uint16_t kDate = 0x5C25;  // 2026-01-05

void PutEntry(std::vector<std::uint8_t>& b, std::size_t at, const char* name11,
              std::uint8_t attributes, std::uint32_t cluster, std::uint32_t size) {
  std::memcpy(b.data() + at, name11, 11);
  b[at + 0x0B] = attributes;
  Put16(b, at + 0x10, kDate);
  Put16(b, at + 0x12, kDate);
  Put16(b, at + 0x14, static_cast<std::uint16_t>(cluster >> 16));
  Put16(b, at + 0x1A, static_cast<std::uint16_t>(cluster));
  Put32(b, at + 0x1C, size);
}

// A FAT32 volume with one-sector clusters: the root (cluster 2) holds folder 1, folder k (at
// cluster 2 + k) holds "." and ".." and folder k + 1, and the deepest folder a deleted file.
std::vector<std::uint8_t> NestedFat32(std::uint32_t depth) {
  const std::uint32_t clusters = depth + 4;
  const std::uint32_t fatSectors = (clusters * 4 + 511) / 512;
  const std::uint32_t firstData = 32 + 2 * fatSectors;
  std::vector<std::uint8_t> b(std::size_t{firstData + clusters} * 512, 0);
  const std::uint8_t boot[] = {0xEB, 0x58, 0x90};
  std::memcpy(b.data(), boot, 3);
  Put16(b, 0x0B, 512);
  b[0x0D] = 1;
  Put16(b, 0x0E, 32);
  b[0x10] = 2;
  b[0x15] = 0xF8;
  Put32(b, 0x20, firstData + clusters);
  Put32(b, 0x24, fatSectors);
  Put32(b, 0x2C, 2);
  Put16(b, 0x30, 1);
  Put16(b, 0x32, 6);
  b[0x1FE] = 0x55;
  b[0x1FF] = 0xAA;
  auto cluster = [&](std::uint32_t n) { return std::size_t{firstData + n - 2} * 512; };
  for (std::uint32_t n = 2; n < depth + 3; ++n) Put32(b, 32 * 512 + n * 4, 0x0FFFFFFF);
  char name[32];
  PutEntry(b, cluster(2), "F0000001   ", 0x10, 3, 0);
  for (std::uint32_t k = 1; k <= depth; ++k) {
    const std::size_t at = cluster(2 + k);
    PutEntry(b, at, ".          ", 0x10, 2 + k, 0);
    PutEntry(b, at + 32, "..         ", 0x10, k == 1 ? 0 : 1 + k, 0);
    if (k < depth) {
      std::snprintf(name, sizeof name, "F%07u   ", k + 1);
      PutEntry(b, at + 64, name, 0x10, 3 + k, 0);
    } else {
      PutEntry(b, at + 64,
               "\xE5"
               "EEP    TXT",
               0x20, 3 + k, 10);
    }
  }
  return b;
}

// ntfs.img's $MFT record (byte 16384): its $DATA at 0x100 gets the run list `runs` at 0x140 and
// the end marker behind it. The sector tails stay protected by the update sequence, as on disk.
void SetMftRuns(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& runs) {
  std::uint8_t* r = image.data() + 16384;
  constexpr std::size_t kUsa = 0x30;
  for (std::size_t i = 0; i < 2; ++i) std::memcpy(r + 510 + 512 * i, r + kUsa + 2 + 2 * i, 2);
  std::fill(r + 0x140, r + 1024, 0);
  std::memcpy(r + 0x140, runs.data(), runs.size());
  const std::uint32_t length = static_cast<std::uint32_t>((0x40 + runs.size() + 1 + 7) / 8 * 8);
  Put32(image, 16384 + 0x104, length);
  Put32(image, 16384 + 0x100 + length, 0xFFFFFFFF);
  Put32(image, 16384 + 0x18, 0x100 + length + 8);
  for (std::size_t i = 0; i < 2; ++i) {
    std::memcpy(r + kUsa + 2 + 2 * i, r + 510 + 512 * i, 2);
    std::memcpy(r + 510 + 512 * i, r + kUsa, 2);
  }
}

// A source that counts the bytes read at or past `end`.
class CountingDevice final : public Device {
 public:
  CountingDevice(std::unique_ptr<Device> inner, std::uint64_t end)
      : inner_(std::move(inner)), end_(end) {}
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    const std::uint64_t last = offset + buffer.size();
    if (last > end_) PastEnd += last - std::max(offset, end_);
    return inner_->ReadAt(offset, buffer);
  }
  std::uint64_t Size() const override { return inner_->Size(); }
  std::atomic<std::uint64_t> PastEnd{0};

 private:
  std::unique_ptr<Device> inner_;
  std::uint64_t end_;
};

class ResourceBounds : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  test::RecordingPage page;
};

TEST_F(ResourceBounds, FoldersNested100000DeepAreScannedCountedAndFreed) {
  constexpr std::uint32_t kDepth = 100000;
  const auto image = NestedFat32(kDepth);
  for (const bool deletedOnly : {true, false}) {
    SCOPED_TRACE(deletedOnly ? "deleted only" : "all entries");
    ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "FAT32"));
    ASSERT_EQ(test::ScanPrepared(recovery, deletedOnly, page), 1u);
    const RecoveredItem* at = recovery.Tree.RootItem;
    std::uint32_t depth = 0;
    while (at->FirstChild && at->FirstChild->IsFolder()) {
      at = at->FirstChild;
      ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    ASSERT_NE(at->FirstChild, nullptr);
    EXPECT_EQ(at->FirstChild->Name, u"XEEP.TXT");
    recovery.Tree.Totals.CountTree(recovery.Tree.RootItem);
    EXPECT_EQ(recovery.Tree.Totals.TotalFolders, kDepth);
    EXPECT_EQ(recovery.Tree.Totals.TotalFiles, 1u);
    std::uint32_t deepest = 0;
    WalkTree(recovery.Tree.RootItem, [&](const RecoveredItem*, int d) {
      deepest = std::max(deepest, static_cast<std::uint32_t>(d));
      return true;
    });
    EXPECT_EQ(deepest, kDepth);
  }
}

TEST_F(ResourceBounds, FatClaimingFarMoreClustersThanTheSourceIsSweptOnlyWithinIt) {
  auto image = test::ReadWholeFile(test::FixturePath("fat32_lost.img"));
  ASSERT_FALSE(image.empty());
  // A consistent geometry far past the image: 2^32 - 1 sectors in 266 million clusters of 16
  // sectors, whose FAT of 0x00FFFFFF sectors runs far past it too; the backup copy at 6 says
  // the same.
  for (const std::size_t at : {std::size_t{0}, std::size_t{6 * 512}}) {
    Put32(image, at + 0x20, 0xFFFFFFFF);
    image[at + 0x0D] = 16;
    Put32(image, at + 0x24, 0x00FFFFFF);
  }
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "FAT32"));
  EXPECT_EQ(recovery.VolumeContext.Partition.FatEntryCount, 0x00FFFFFFu * 128);
  EXPECT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  EXPECT_EQ(test::ScanPrepared(recovery, true, page), 1u);
}

TEST_F(ResourceBounds, MftClaimingFourBillionRecordsIsReadOnlyWithinTheSource) {
  auto image = test::ReadWholeFile(test::FixturePath("ntfs.img"));
  ASSERT_FALSE(image.empty());
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "NTFS"));
  ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  const std::vector<std::string> clean = test::ListPaths(recovery);

  // $MFT's own record (cluster 4, byte 16384): its $DATA at 0x100 gets last VCN 2^30 - 2 and one
  // run of 2^30 clusters from cluster 4, that is 2^32 records of which the image holds 32,752.
  const std::size_t data = 16384 + 0x100;
  Put32(image, data + 0x18, 0x3FFFFFFE);
  const std::uint8_t runs[] = {0x14, 0x00, 0x00, 0x00, 0x40, 0x04, 0x00};
  std::memcpy(image.data() + data + 0x40, runs, sizeof runs);
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "NTFS"));
  EXPECT_EQ(recovery.Mft.MftRecordCount, 0xFFFFFFFCu);
  ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  const std::vector<std::string> paths = test::ListPaths(recovery);
  for (const std::string& p : clean) {
    EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
  }
}

TEST_F(ResourceBounds, MftRunsRepeatingTheSameClustersListEachFileOnce) {
  auto image = test::ReadWholeFile(test::FixturePath("ntfs.img"));
  ASSERT_FALSE(image.empty());
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "NTFS"));
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  const std::vector<std::string> clean = test::ListPaths(recovery);

  // 100 runs of the $MFT's 27 clusters at cluster 4: the first one, then 99 more at offset 0.
  std::vector<std::uint8_t> runs = {0x11, 0x1B, 0x04};
  for (int i = 0; i < 99; ++i) runs.insert(runs.end(), {0x11, 0x1B, 0x00});
  SetMftRuns(image, runs);
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "NTFS"));
  ASSERT_EQ(recovery.Mft.MftRunList.size(), 100u);
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  EXPECT_EQ(test::ListPaths(recovery), clean);
  EXPECT_EQ(recovery.Mft.Damage.RepeatedExtents, 99u);
}

TEST_F(ResourceBounds, SmallVolumeAtTheStartOfAHugeSparseFileIsScannedOnlyWithinTheVolume) {
  auto image = test::ReadWholeFile(test::FixturePath("ntfs.img"));
  ASSERT_FALSE(image.empty());
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "NTFS"));
  ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  const std::vector<std::string> clean = test::ListPaths(recovery);
  const std::uint64_t volumeEnd = (recovery.VolumeContext.Partition.StartSector +
                                   recovery.VolumeContext.Partition.TotalSectors) *
                                  kSectorSize;

  // One run of 2^30 clusters from cluster 4: 2^32 records, far past the 32 MiB volume and the
  // 100 GiB file holding it.
  SetMftRuns(image, {0x14, 0x00, 0x00, 0x00, 0x40, 0x04});
  std::string path = ::testing::TempDir() + "velmora_sparse_XXXXXX";
  const int fd = ::mkstemp(path.data());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, image.data(), image.size()), static_cast<ssize_t>(image.size()));
  ASSERT_EQ(::ftruncate(fd, std::int64_t{100} << 30), 0);
  ::close(fd);
  int error = 0;
  std::unique_ptr<Device> file = FileDevice::Open(path, error);
  ::unlink(path.c_str());
  ASSERT_NE(file, nullptr);
  auto counting = std::make_unique<CountingDevice>(std::move(file), volumeEnd);
  CountingDevice& device = *counting;
  ASSERT_TRUE(OpenLogicalDriveAs(recovery, std::move(counting), path, "NTFS").Ok());
  ASSERT_EQ(recovery.VolumeContext.Partition.TotalSectors * kSectorSize, volumeEnd);
  ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  EXPECT_EQ(test::ListPaths(recovery), clean);
  EXPECT_EQ(device.PastEnd, 0u);
}

TEST(TemporaryCopyBounds, APictureCopyIsRefusedAbove256MiBOrTheFreeSpace) {
  constexpr std::uint64_t kLimit = std::uint64_t{256} << 20;
  constexpr std::uint64_t kPlenty = std::uint64_t{1} << 40;
  struct Case {
    std::uint64_t size, freeBytes;
    CopyRefusal refusal;
  } cases[] = {
      {kLimit, kPlenty, CopyRefusal::None},    {kLimit + 1, kPlenty, CopyRefusal::TooLarge},
      {1000, 1000, CopyRefusal::None},         {1001, 1000, CopyRefusal::NoRoom},
      {kLimit + 1, 10, CopyRefusal::TooLarge}, {0, 0, CopyRefusal::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefuseTemporaryCopy(c.size, c.freeBytes), c.refusal) << c.size << " " << c.freeBytes;
  }

  // A picture claiming 16 GiB leaves nothing behind in $TMPDIR.
  Recovery recovery;
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("ntfs.img")));
  std::string folder = ::testing::TempDir() + "velmora_tmpdir_XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before ? before : "";
  ::setenv("TMPDIR", folder.c_str(), 1);
  RecoveredItem& item = *recovery.Tree.NewItem();
  recovery.Tree.SetName(item, u"huge.png");
  item.Size = std::uint64_t{16} << 30;
  CopyRefusal refused = CopyRefusal::None;
  EXPECT_EQ(TemporaryCopy::Make(recovery.VolumeContext, item, &refused), nullptr);
  EXPECT_EQ(refused, CopyRefusal::TooLarge);
  item.Size = 100;
  auto copy = TemporaryCopy::Make(recovery.VolumeContext, item, &refused);
  EXPECT_NE(copy, nullptr);
  EXPECT_EQ(refused, CopyRefusal::None);
  copy.reset();
  if (before) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace velmora
