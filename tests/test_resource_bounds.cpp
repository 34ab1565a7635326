// Images crafted to make a scan run away: folders nested 100,000 deep, a FAT that claims 2^32
// clusters, an $MFT that claims 2^32 records. Each scan must end with what is there, without
// recursion deep enough to exhaust the stack. The bounds: the folder walk, pruning, adoption,
// counting and freeing keep their own stacks on the heap (memory grows with the number of items,
// never with the stack); the lost-partition sweep visits only clusters that lie within the source;
// the MFT scan reads only records within the source, 128 at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ntfs/data_runs.h"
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
      PutEntry(b, at + 64, "\xE5" "EEP    TXT", 0x20, 3 + k, 10);
    }
  }
  return b;
}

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

TEST_F(ResourceBounds, FatClaimingFourBillionClustersIsSweptOnlyWithinTheSource) {
  auto image = test::ReadWholeFile(test::FixturePath("fat32_lost.img"));
  ASSERT_FALSE(image.empty());
  // 0x01FFFFFF sectors per FAT: 4,294,967,168 entries, and the data area far past the image.
  Put32(image, 0x24, 0x01FFFFFF);
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "FAT32"));
  EXPECT_EQ(recovery.VolumeContext.Partition.FatEntryCount, 0xFFFFFF80u);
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

}  // namespace
}  // namespace velmora
