// Damaged FAT volumes: truncated, blank, random, looping chains and looping folders. Each must
// give a clean result or the not-recognised answer, never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "fat/fat_content.h"
#include "fat/fat_scanner.h"
#include "platform/output_file.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

std::vector<std::uint8_t> Fixture(const char* name) {
  const std::string path = test::FixturePath(name);
  EXPECT_FALSE(path.empty()) << name;
  return test::ReadWholeFile(path);
}

void Put16(std::vector<std::uint8_t>& b, std::size_t off, std::uint16_t v) {
  b[off] = static_cast<std::uint8_t>(v);
  b[off + 1] = static_cast<std::uint8_t>(v >> 8);
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

class FatRobustness : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  test::RecordingPage page;
};

TEST_F(FatRobustness, TruncatedImageStillScans) {
  auto bytes = Fixture("fat32.img");
  bytes.resize(bytes.size() * 3 / 5);
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT32"));
  EXPECT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  EXPECT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  EXPECT_FALSE(test::ListPaths(recovery).empty());
}

TEST_F(FatRobustness, BlankAndRandomImagesAreNotRecognised) {
  EXPECT_FALSE(test::OpenBytesAsDrive(recovery, std::vector<std::uint8_t>(8 << 20, 0), "FAT32"));
  std::mt19937 random(12345);
  std::vector<std::uint8_t> noise(8 << 20);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  EXPECT_FALSE(test::OpenBytesAsDrive(recovery, noise, "FAT32"));
}

TEST_F(FatRobustness, RandomBytesOverTheFatAndDirectoriesGiveACompletedScan) {
  const auto clean = Fixture("fat16.img");
  // FAT16 fixture: FATs at sectors 4..163, root directory 164..195, data from 196.
  for (const unsigned seed : {1u, 2u, 3u}) {
    auto bytes = clean;
    std::mt19937 random(seed);
    for (std::size_t i = 4 * 512; i < 260 * 512; ++i) {
      if (random() % 7 == 0) bytes[i] = static_cast<std::uint8_t>(random());
    }
    ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT"));
    EXPECT_EQ(test::ScanPrepared(recovery, true, page), 1u) << seed;
    EXPECT_EQ(test::ScanPrepared(recovery, false, page), 1u) << seed;
  }
}

TEST_F(FatRobustness, LoopingFolderChainEndsAndListsEachEntryOnce) {
  auto bytes = Fixture("fat16.img");
  // "Boundary Tests" runs through clusters 37 -> 100 -> 163; point 163 back at 37.
  Put16(bytes, 4 * 512 + 163 * 2, 37);
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT"));
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  const auto paths = test::ListPaths(recovery);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Boundary Tests/Quarterly Budget Report.xls"),
            1);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Boundary Tests/Deleted Budget Report 1.xls"),
            1);
}

TEST_F(FatRobustness, FolderWhoseParentIsItsOwnChildIsAdopted) {
  auto bytes = Fixture("fat32_lost.img");
  // FAT32, one sector per cluster, cluster n at sector 1292 + n - 2. B is cluster 5 with ".." = 3;
  // C is cluster 13 with ".." = 5. Make B's ".." point at C: B and C now parent each other.
  const std::size_t dotdotOfB = (1292 + 5 - 2) * 512 + 32;
  Put16(bytes, dotdotOfB + 0x1A, 13);
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT32"));
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  const auto paths = test::ListPaths(recovery);
  // Both folders and their files are still in the tree, reachable from the root.
  bool photo = false, deepNote = false;
  for (const auto& p : paths) {
    photo |= p.ends_with("Photo.png") && p.find("#5") != std::string::npos;
    deepNote |= p.ends_with("Deep Note.txt");
  }
  EXPECT_TRUE(photo);
  EXPECT_TRUE(deepNote);
}

TEST_F(FatRobustness, DirectoryThatListsItselfIsReadOnce) {
  auto bytes = Fixture("fat16.img");
  // A deleted folder LOOP in the root at free cluster 10000, whose cluster holds no "." but an
  // entry LOOPY for cluster 10000 itself and one file. Without its "." the cluster is not known
  // to be LOOP's, so what it lists goes under "#10000" and LOOP itself is left empty.
  const std::size_t root = 164 * 512;
  std::size_t slot = root;
  while (bytes[slot] != 0) slot += 32;
  auto entry = [&](std::size_t at, const char* name11, std::uint8_t attributes,
                   std::uint16_t cluster, std::uint32_t size) {
    std::copy(name11, name11 + 11, bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes[at + 0x0B] = attributes;
    Put16(bytes, at + 0x10, 0x5C25);
    Put16(bytes, at + 0x1A, cluster);
    for (int i = 0; i < 4; ++i) bytes[at + 0x1C + i] = static_cast<std::uint8_t>(size >> (8 * i));
  };
  entry(slot, "\xE5OOP       ", 0x10, 10000, 0);
  const std::size_t cluster = (196 + (10000 - 2) * 4) * 512;
  entry(cluster, "\xE5OOPY      ", 0x10, 10000, 0);
  entry(cluster + 32, "\xE5NSIDE  TXT", 0x20, 10001, 100);
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT"));
  ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  const auto paths = test::ListPaths(recovery);
  EXPECT_TRUE(Contains(paths, "#10000/XNSIDE.TXT"));
  EXPECT_FALSE(Contains(paths, "XOOP/"));
  EXPECT_EQ(std::count_if(paths.begin(), paths.end(),
                          [](const std::string& p) { return p.ends_with("XNSIDE.TXT"); }),
            1);
}

TEST_F(FatRobustness, LoopingFileChainsEndAtTheirFirstRepeatAndCopyTheirSize) {
  // fat16.img: FAT at sector 4, two bytes an entry; clusters from 5000 on are free.
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> links;  // cluster -> next
    std::vector<std::uint32_t> chain;
  };
  const std::vector<Case> cases = {
      {"points at itself", {{5000, 5000}}, {5000}},
      {"tail into a loop", {{5000, 5001}, {5001, 5002}, {5002, 5001}}, {5000, 5001, 5002}},
      {"back to its start",
       {{5000, 5001}, {5001, 5002}, {5002, 5003}, {5003, 5000}},
       {5000, 5001, 5002, 5003}},
  };
  class CountingSink final : public OutputSink {
   public:
    bool Write(std::span<const std::uint8_t> bytes) override {
      written += bytes.size();
      return true;
    }
    std::uint64_t written = 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = Fixture("fat16.img");
    for (const auto& [from, to] : c.links) Put16(bytes, 4 * 512 + from * 2, to);
    ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT"));
    std::vector<std::uint32_t> chain{1, 2, 3};  // stale contents are replaced
    EXPECT_TRUE(BuildClusterChain(recovery.VolumeContext, 5000, chain));
    EXPECT_EQ(chain, c.chain);
    for (const std::uint64_t size :
         {std::uint64_t{c.chain.size()} * 2048, std::uint64_t{1} << 20}) {
      RecoveredItem item;
      item.Key = 5000;
      item.Size = size;
      CountingSink sink;
      EXPECT_TRUE(CopyFatItem(recovery.VolumeContext, item, sink));
      EXPECT_EQ(sink.written, size);
    }
  }
}

}  // namespace
}  // namespace velmora
