// Damaged NTFS volumes, made from ntfs.img: random and truncated records, attributes of length
// 0, run lists that run past their attribute, an $MFT that claims more than the image holds,
// attribute lists pointing out of range and folders whose parents loop. The scan finds less,
// and never crashes, hangs or reads outside a buffer (the sanitizer run checks the last).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "ntfs/mft_record.h"
#include "ntfs_record_builder.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

using test::Bytes;

// ntfs.img: 4 KiB clusters, $MFT contiguous from cluster 4, 1 KiB records.
constexpr std::size_t kMftStart = 4 * 4096;
constexpr std::size_t kRecordBytes = 1024;
constexpr std::uint32_t kLinkedLive = 94;             // attrlist/linked_live.txt, non-resident list
constexpr std::size_t kLinkedLiveList = 4728 * 4096;  // the cluster holding its list

class NtfsDamage : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override {
    image_ = test::ReadWholeFile(test::FixturePath("ntfs.img"));
    ASSERT_FALSE(image_.empty());
  }

  static std::size_t RecordAt(std::uint32_t r) { return kMftStart + kRecordBytes * r; }

  // Image offset of the first attribute of `type` in record r.
  std::size_t AttributeAt(std::uint32_t r, std::uint32_t type) {
    Bytes record(image_.begin() + static_cast<std::ptrdiff_t>(RecordAt(r)),
                 image_.begin() + static_cast<std::ptrdiff_t>(RecordAt(r) + kRecordBytes));
    EXPECT_TRUE(ApplyFixups(record)) << r;
    std::size_t found = 0;
    ForEachAttribute(record, [&](std::size_t at, std::span<const std::uint8_t> attribute) {
      if (le32(attribute, 0) != type) return true;
      found = at;
      return false;
    });
    EXPECT_NE(found, 0u) << "record " << r << " has no attribute " << type;
    return RecordAt(r) + found;
  }
  void Poke(std::size_t at, std::uint64_t value, std::size_t width) {
    test::PutLe(image_, at, value, width);
  }

  // Paths found in the (damaged) image; "no volume" when it cannot be prepared.
  std::vector<std::string> Scan(const Bytes& image, bool deletedOnly) {
    if (!test::OpenBytesAsDrive(recovery, image, "NTFS")) return {"no volume"};
    test::RecordingPage page;
    EXPECT_EQ(test::ScanPrepared(recovery, deletedOnly, page), 1u);
    auto paths = test::ListPaths(recovery);
    CloseVolume(recovery);
    return paths;
  }
  std::vector<std::string> Scan(bool deletedOnly) { return Scan(image_, deletedOnly); }

  static std::vector<std::string> Without(std::vector<std::string> paths,
                                          const std::set<std::string>& gone) {
    std::erase_if(paths, [&](const std::string& p) { return gone.count(p) != 0; });
    return paths;
  }

  Bytes image_;
};

TEST_F(NtfsDamage, AttributeOfLengthZeroEndsTheWalk) {
  const auto intact = Scan(true);
  Poke(AttributeAt(78, 0x10) + 4, 0, 4);  // small_resident.txt: nothing after it is seen
  Poke(AttributeAt(79, 0x80) + 4, 0, 4);  // contiguous_81000.bin: its $DATA is not reached
  EXPECT_EQ(Scan(true), Without(intact, {"deleted_in_live/small_resident.txt",
                                         "deleted_in_live/contiguous_81000.bin"}));
}

TEST_F(NtfsDamage, AttributeListPointingOutOfRangeOrElsewhere) {
  const auto intact = Scan(false);
  ASSERT_NE(std::find(intact.begin(), intact.end(), "attrlist/linked_live.txt"), intact.end());
  // Every $DATA entry of linked_live.txt's list: past the run list, past any record number
  // $MFT could hold, and at a record of another file.
  for (std::uint32_t target : {200u, 0x00FFFFFFu, 73u}) {
    const Bytes saved = image_;
    for (std::size_t at = kLinkedLiveList; le32(image_, at) != 0 && le16(image_, at + 4) != 0;
         at += le16(image_, at + 4)) {
      if (le32(image_, at) == 0x80) Poke(at + 0x10, target, 4);
    }
    EXPECT_EQ(Scan(false), Without(intact, {"attrlist/linked_live.txt"})) << target;
    image_ = saved;
  }
}

TEST_F(NtfsDamage, RunListsThatRunPastTheirAttribute) {
  const auto intact = Scan(false);
  // The attribute list's run list: a header asking for 8 offset bytes where 7 remain.
  const std::size_t list = AttributeAt(kLinkedLive, 0x20);
  Poke(list + le16(image_, list + 0x20), 0x81, 1);
  EXPECT_EQ(Scan(false), Without(intact, {"attrlist/linked_live.txt"}));
  // $MFT's own run list, the same way: the $BITMAP attribute after it is not read as runs.
  const std::size_t mft = AttributeAt(0, 0x80);
  Poke(mft + le16(image_, mft + 0x20), 0x81, 1);
  EXPECT_EQ(Scan(false), std::vector<std::string>{"no volume"});
}

TEST_F(NtfsDamage, MftClaimingMoreRecordsThanTheImageHolds) {
  const auto intact = Scan(true);
  const std::size_t mft = AttributeAt(0, 0x80);
  const std::size_t runs = mft + le16(image_, mft + 0x20);
  Poke(mft + 0x18, 0xFFFFF, 8);  // last VCN
  // 27 clusters at 4, then 16 clusters at 16388, past the end of the 32 MiB image.
  const Bytes twoRuns{0x11, 0x1B, 0x04, 0x21, 0x10, 0x00, 0x40, 0x00};
  std::copy(twoRuns.begin(), twoRuns.end(), image_.begin() + static_cast<std::ptrdiff_t>(runs));
  EXPECT_EQ(Scan(true), intact);
  // One run of 2^20 clusters (4 GiB) from cluster 4: the scan reads to the image's end and stops.
  const Bytes hugeRun{0x13, 0x00, 0x00, 0x10, 0x04, 0x00, 0x00, 0x00};
  std::copy(hugeRun.begin(), hugeRun.end(), image_.begin() + static_cast<std::ptrdiff_t>(runs));
  EXPECT_EQ(Scan(true), intact);
}

TEST_F(NtfsDamage, TruncatedImageListsWhatWasRead) {
  // Cut in the middle of record 67: it and every later record are gone.
  Bytes cut(image_.begin(), image_.begin() + static_cast<std::ptrdiff_t>(RecordAt(67) + 512));
  EXPECT_EQ(Scan(cut, true), (std::vector<std::string>{"#64/", "#64/orphan.txt"}));
  Bytes tiny(image_.begin(), image_.begin() + static_cast<std::ptrdiff_t>(RecordAt(0) + 100));
  EXPECT_EQ(Scan(tiny, true), std::vector<std::string>{"no volume"});
}

TEST_F(NtfsDamage, FoldersWhoseParentsLoopAreAdoptedUnderTheRoot) {
  // docs (69) -> docs/nested/deeper (71) -> docs/nested (70) -> docs: a loop of three.
  const std::size_t name = AttributeAt(69, 0x30);
  Poke(name + le16(image_, name + 0x14), 71, 4);
  const auto paths = Scan(false);
  for (const char* leaf : {"/readme.txt", "/manual.txt", "/notes.txt", "/leaf.bin"}) {
    EXPECT_EQ(std::count_if(paths.begin(), paths.end(),
                            [&](const std::string& p) { return p.ends_with(leaf); }),
              1)
        << leaf;
  }
}

TEST_F(NtfsDamage, FolderWithParentReferenceZeroHasOnePlace) {
  // deleted_in_live (76), a live folder holding deleted files, loses its parent: its $FILE_NAME
  // names record 0. It goes under the "#0" placeholder, and only there.
  const std::size_t name = AttributeAt(76, 0x30);
  Poke(name + le16(image_, name + 0x14), 0, 6);
  for (const bool deletedOnly : {true, false}) {
    SCOPED_TRACE(deletedOnly ? "deleted only" : "all entries");
    const auto paths = Scan(deletedOnly);
    for (const char* leaf : {"small_resident.txt", "contiguous_81000.bin"}) {
      EXPECT_EQ(std::count(paths.begin(), paths.end(), std::string("#0/deleted_in_live/") + leaf),
                1);
      EXPECT_EQ(std::count_if(paths.begin(), paths.end(),
                              [&](const std::string& p) { return p.ends_with(leaf); }),
                1)
          << leaf;
    }
  }
}

TEST_F(NtfsDamage, RandomRecordsNeverBreakTheScan) {
  const Bytes original = image_;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    std::mt19937 random(seed);
    Bytes image = original;
    for (std::uint32_t r = 11; r < 104; ++r) {
      if (random() % 3 != 0) continue;
      const std::size_t at = RecordAt(r);
      auto byte = [&] { return static_cast<std::uint8_t>(random()); };
      switch (seed % 3) {
        case 0:  // noise everywhere
          for (std::size_t i = 0; i < kRecordBytes; ++i) image[at + i] = byte();
          break;
        case 1:  // a valid header and fix-ups over noise: the attribute walk meets garbage
          for (std::size_t i = 0x38; i < kRecordBytes; ++i) image[at + i] = byte();
          test::PutLe(image, at + le32(image, at + 0x18) - 8, 0xFFFFFFFF, 4);
          for (std::size_t s = 0; s < 2; ++s) {
            image[at + 512 * s + 510] = image[at + 0x30];
            image[at + 512 * s + 511] = image[at + 0x31];
          }
          break;
        default:  // damaged header fields and attribute lengths, contents kept
          test::PutLe(image, at + 0x18, random() % 1200, 4);
          test::PutLe(image, at + 0x14, random() % 0x40, 2);
          test::PutLe(image, at + 0x3C, random() % 0x200, 4);
          break;
      }
    }
    for (bool deletedOnly : {true, false}) {
      const auto paths = Scan(image, deletedOnly);
      EXPECT_NE(paths, std::vector<std::string>{"no volume"}) << seed;
    }
  }
}

}  // namespace
}  // namespace velmora
