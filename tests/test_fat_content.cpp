// The FAT content reader: fixture files against their manifests, the chain-or-contiguous rule on
// hand-made chains, clusters past the volume or unreadable, write failures, the preview rules,
// and the cat command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "fat/fat_content.h"
#include "output/item_preview.h"
#include "output/preview_buffer.h"
#include "platform/output_file.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/boot_sector.h"
#include "volume/content_gaps.h"
#include "volume/little_endian.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

using test::MemorySink;

// A manifest path found in the tree; a deleted 8.3 name's erased first letter shows as "X".
const RecoveredItem* FindManifestItem(const Recovery& recovery, const std::string& path) {
  // Descends one path component at a time. Empty components are skipped, so "/Data/a.bin" and
  // "Data/a.bin" lead to the same item. A component without a match sets the cursor to null, which
  // ends the loop and becomes the result.
  const RecoveredItem* at = recovery.Tree.RootItem;
  std::stringstream ss(path);
  std::string part;
  while (at && std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    const std::u16string exact = FromUtf8(part);
    std::u16string erased = exact;
    erased[0] = u'X';
    const RecoveredItem* found = nullptr;
    // The whole sibling list is searched for the exact name before the "X" form gets a turn. With
    // one combined pass, an item really named "XLAN.TXT" could be returned for "PLAN.TXT" merely
    // because it comes earlier in the list.
    for (const RecoveredItem* c = at->FirstChild; c && !found; c = c->NextSibling) {
      if (c->Name == exact) found = c;
    }
    for (const RecoveredItem* c = at->FirstChild; c && !found; c = c->NextSibling) {
      if (c->Name == erased) found = c;
    }
    at = found;
  }
  // A path without any component, such as "/" or "", leaves the cursor on the root. That counts as
  // not found, so callers never get the root itself.
  return at == recovery.Tree.RootItem ? nullptr : at;
}

// Manifest notes are space-separated key=value pairs. For the note "lfn=yes tsk_inode=52" and the
// key "tsk_inode", the match is at 8, the value starts at 8 + 9 + 1 = 18, and the result is "52".
// An absent key gives an empty string, which callers take as "not stated".
std::string NoteValue(const std::string& note, const std::string& key) {
  const auto at = note.find(key + "=");
  if (at == std::string::npos) return {};
  const auto start = at + key.size() + 1;
  // For the last pair there is no following space: find returns npos, the count becomes huge, and
  // substr cuts it at the end of the note.
  return note.substr(start, note.find(' ', start) - start);
}

class FatContent : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  // Runs after each test, also when an ASSERT left the test early, so neither the preview buffer
  // nor the open volume outlives its test.
  void TearDown() override {
    preview.FreePreview();
    CloseVolume(recovery);
  }
  test::RecordingPage page;
  PreviewData preview;
};

// Every file the manifests say is intact comes back byte for byte, live files through their
// chains (all-entries scan), deleted ones from their first cluster on.
TEST_F(FatContent, FixtureFilesMatchTheirManifests) {
  for (const char* image : {"fat16.img", "fat32.img", "fat32_lost.img"}) {
    SCOPED_TRACE(image);
    ASSERT_EQ(test::ScanImage(recovery, test::FixturePath(image), false, page), 1u);
    int checked = 0;
    // Manifests carry the image's name without its four-character ".img" ending: "fat16.img" reads
    // the manifest "fat16".
    for (const test::ManifestLine& line :
         test::ReadManifest(std::string(image).substr(0, std::string(image).size() - 4))) {
      if (line.Kind != "file" || line.State == "overwritten") continue;
      // Once a file is deleted, the reader goes on from its first cluster, so a scattered one
      // cannot be expected to match its hash. A live scattered file still has its chain and stays
      // in the comparison.
      if (line.Note.find("contiguous=no") != std::string::npos && line.State != "live") continue;
      std::string path = line.Path;
      const std::string scannerName = NoteValue(line.Note, "scanner_name");
      // Only the last component is replaced: "/A/B.TXT" keeps "/A/" and gets the scanner's name
      // after it. Without a slash, rfind gives npos, npos + 1 wraps to 0, and the kept part is
      // empty.
      if (!scannerName.empty()) path = path.substr(0, path.rfind('/') + 1) + scannerName;
      const RecoveredItem* item = FindManifestItem(recovery, path);
      if (!item) continue;  // the lost-partition image keeps some files only under "#" folders
      SCOPED_TRACE(line.Path);
      EXPECT_EQ(item->Size, line.Size);
      MemorySink sink;
      EXPECT_TRUE(CopyFatItem(recovery.VolumeContext, *item, sink));
      EXPECT_EQ(sink.Bytes.size(), line.Size);
      EXPECT_EQ(test::Sha256Hex(sink.Bytes), line.Sha256);
      ++checked;
    }
    // Several conditions above skip lines silently. This keeps the test from passing when they
    // skip nearly everything; each image must yield at least four compared files.
    EXPECT_GT(checked, 3);
  }
}

// Sends the same item through both consumers, the plain copy and the preview, and expects equal
// bytes. The copy is checked against the manifest first, so the preview can then be checked
// against the copy.
TEST_F(FatContent, NamedCasesMatch) {
  struct Case {
    const char* image;
    bool deletedOnly;
    const char* path;
  } cases[] = {
      {"fat16.img", true, "Three Clusters.bin"},    // deleted, 3 contiguous clusters, cut at 777
      {"fat32.img", false, "Data/Fragmented.bin"},  // live, chain 111-113, 116-118
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(test::ScanImage(recovery, test::FixturePath(c.image), c.deletedOnly, page), 1u);
    const RecoveredItem* item = test::FindItem(recovery, c.path);
    ASSERT_NE(item, nullptr);
    std::string expected;
    for (const auto& line :
         test::ReadManifest(std::string(c.image).substr(0, std::string(c.image).size() - 4))) {
      // Manifest paths start with a slash and the paths in the table do not. If no line matches,
      // the expected hash stays empty and the comparison below fails instead of passing unnoticed.
      if (line.Path == std::string("/") + c.path) expected = line.Sha256;
    }
    MemorySink sink;
    ASSERT_TRUE(CopyFatItem(recovery.VolumeContext, *item, sink));
    EXPECT_EQ(test::Sha256Hex(sink.Bytes), expected);
    ASSERT_TRUE(ReadItemForPreview(recovery.VolumeContext, *item, preview));
    EXPECT_EQ(preview.PreviewLength, item->Size);
    // The preview buffer may be longer than the file, so only the first PreviewLength bytes are
    // compared, not the two containers as a whole.
    EXPECT_TRUE(std::equal(sink.Bytes.begin(), sink.Bytes.end(), preview.PreviewBuffer.begin()));
    preview.FreePreview();
  }
}

// A chain of C clusters fits when the size lies from (C - 1) * 2048 to C * 2048, both ends
// included. For three clusters that is 4096 to 6144, so 4095 and 6145 are refused. The lower end
// is deliberately loose by one byte: 4096 would need just two clusters, yet three are accepted. An
// empty chain does not fit a size of 10.
TEST(FatClusterSource, ChainIsTrustedOnlyWhenItsLengthFitsTheSize) {
  struct Case {
    std::uint64_t clusters, size;
    bool chain;
  } cases[] = {
      {1, 0, true},    {1, 1, true},    {1, 2048, true},  {1, 2049, false}, {3, 4096, true},
      {3, 4097, true}, {3, 6144, true}, {3, 4095, false}, {3, 6145, false}, {0, 10, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChainFitsSize(c.clusters, 2048, c.size), c.chain) << c.clusters << " " << c.size;
  }
}

// fat16.img: FAT 1 at sector 4, clusters of 4 sectors from sector 196 (cluster 2).
constexpr std::size_t kFat16Fat = 4 * 512;
constexpr std::size_t kCluster = 2048;
// Data clusters are numbered from 2, hence the subtraction; n must be at least 2 or it wraps.
// Cluster 21 starts at sector 196 + 19 * 4 = 272, which is byte 139264.
std::size_t ClusterOffset(std::uint32_t n) { return (196 + (std::size_t{n} - 2) * 4) * 512; }

// Sets the entry in both copies of the FAT, as a driver does.
void SetFat16(std::vector<std::uint8_t>& b, std::uint32_t cluster, std::uint16_t next) {
  // The 16-bit field at 0x16 of the boot sector is the number of sectors in one FAT. The second
  // copy follows the first directly, so its start is one FAT length further on.
  const std::size_t fatBytes = std::size_t{le16(b, 0x16)} * 512;
  for (const std::size_t fat : {kFat16Fat, kFat16Fat + fatBytes}) {
    // FAT16 entries are two bytes, low byte first. The entry of cluster 21 is therefore at 2048 +
    // 42 = 2090 in the first copy.
    b[fat + 2 * cluster] = static_cast<std::uint8_t>(next);
    b[fat + 2 * cluster + 1] = static_cast<std::uint8_t>(next >> 8);
  }
}

// Builds the expected content independently of the reader: whole clusters are joined in the given
// order, then the result is cut to size. It must be called after the pattern has been written,
// because it copies from the image as it is now.
std::vector<std::uint8_t> Clusters(const std::vector<std::uint8_t>& image,
                                   std::initializer_list<std::uint32_t> clusters,
                                   std::size_t size) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t n : clusters) {
    out.insert(out.end(), image.begin() + ClusterOffset(n),
               image.begin() + ClusterOffset(n) + kCluster);
  }
  out.resize(size);
  return out;
}

TEST_F(FatContent, ChainOrContiguousOnAHandMadeChain) {
  auto image = test::ReadWholeFile(test::FixturePath("fat16.img"));
  ASSERT_FALSE(image.empty());
  for (std::uint32_t n = 20; n < 45; ++n) {  // a recognisable pattern in each cluster
    std::fill_n(image.begin() + ClusterOffset(n), kCluster, static_cast<std::uint8_t>(n));
  }
  // Makes the chain 21, 30, 40, with 0xFFFF as the end mark. Every cluster is filled with its own
  // number, so the output shows which way was taken: 21, 30, 40 for the chain, 21, 22, 23 for
  // contiguous reading.
  SetFat16(image, 21, 30);
  SetFat16(image, 30, 40);
  SetFat16(image, 40, 0xFFFF);
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "FAT"));
  struct Case {
    std::uint64_t size;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {4096, Clusters(image, {21, 30}, 4096)},  // L - C = Size: still the chain
      {4097, Clusters(image, {21, 30, 40}, 4097)},
      {6144, Clusters(image, {21, 30, 40}, 6144)},      // L = Size
      {4095, Clusters(image, {21, 22}, 4095)},          // shorter: contiguous
      {6145, Clusters(image, {21, 22, 23, 24}, 6145)},  // longer: contiguous
      {1000, Clusters(image, {21}, 1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    RecoveredItem item;
    item.Key = 21;
    item.Size = c.size;
    MemorySink sink;
    ASSERT_TRUE(CopyFatItem(recovery.VolumeContext, item, sink));
    EXPECT_EQ(sink.Bytes, c.expected);
    ASSERT_TRUE(ReadItemForPreview(recovery.VolumeContext, item, preview));
    EXPECT_EQ(preview.PreviewLength, c.size);
    // The preview buffer has room for the cluster after the last full one. A size of 1000 gives
    // 2048 bytes, 4097 gives 6144, and an exact multiple such as 4096 also gives 6144, a whole
    // spare cluster.
    EXPECT_EQ(preview.PreviewBuffer.size(), (c.size / kCluster + 1) * kCluster);
    EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), preview.PreviewBuffer.begin()));
  }
}

// A live file's chain is its own: where it loops or ends before the size, what follows on disk
// belongs to other files, and the rest comes out as zeros reported as not read. A deleted file's
// zeroed chain still gives way to contiguous clusters.
TEST_F(FatContent, ALiveFileIsReadThroughItsChainAndWhatItLacksIsReported) {
  auto pristine = test::ReadWholeFile(test::FixturePath("fat16.img"));
  ASSERT_FALSE(pristine.empty());
  for (std::uint32_t n = 20; n < 45; ++n) {
    std::fill_n(pristine.begin() + ClusterOffset(n), kCluster, static_cast<std::uint8_t>(n));
  }
  // Five clusters less ten bytes, 10230 in all, so the last cluster is cut short and the last byte
  // has offset 10229. That is where the expected gaps end; a gap starts after the delivered
  // clusters, at 4096 for two and 2048 for one.
  constexpr std::uint64_t kSize = 5 * kCluster - 10;
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> links;  // cluster -> next
    bool live;
    std::initializer_list<std::uint32_t> read;  // clusters delivered, zeros after them
    std::string gaps;                           // "" for none
  };
  const Case cases[] = {
      {"loops back to its start", {{21, 30}, {30, 21}}, true, {21, 30}, "bytes 4096-10229"},
      {"points at itself", {{21, 21}}, true, {21}, "bytes 2048-10229"},
      {"ends early", {{21, 30}, {30, 0xFFFF}}, true, {21, 30}, "bytes 4096-10229"},
      {"runs into a free cluster", {{21, 30}, {30, 0}}, true, {21, 30}, "bytes 4096-10229"},
      {"longer than the size",
       {{21, 30}, {30, 40}, {40, 22}, {22, 23}, {23, 24}, {24, 25}, {25, 0xFFFF}},
       true,
       {21, 30, 40, 22, 23},
       ""},
      {"deleted, looping", {{21, 30}, {30, 21}}, false, {21, 22, 23, 24, 25}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the unchanged image, otherwise links set by an earlier case would
    // still be in its FAT.
    auto image = pristine;
    for (const auto& [from, to] : c.links) SetFat16(image, from, to);
    ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "FAT"));
    RecoveredItem item;
    item.Key = 21;
    item.Size = kSize;
    // This flag alone decides between the last case and the first. With the same loop 21, 30, 21,
    // the live file gives clusters 21 and 30 and then zeros, while the deleted one gives 21 to 25
    // with no gap reported.
    item.Flags = c.live ? InUse : 0;
    std::vector<std::uint8_t> expected = Clusters(image, c.read, c.read.size() * kCluster);
    // Works in both directions: two delivered clusters grow from 4096 to 10230 bytes with zeros,
    // and five are cut from 10240 to 10230.
    expected.resize(kSize, 0);
    MemorySink sink;
    ContentGaps gaps;
    ASSERT_TRUE(CopyFatItem(recovery.VolumeContext, item, sink, &gaps));
    EXPECT_EQ(sink.Bytes, expected);
    EXPECT_EQ(gaps.Empty() ? "" : gaps.Describe(), c.gaps);
  }
}

// The command line says so too: a live file whose chain points at itself is incomplete.
TEST(CatCommand, ALiveFileWithALoopingChainExits3WithAWarning) {
  auto image = test::ReadWholeFile(test::FixturePath("fat16.img"));
  ASSERT_FALSE(image.empty());
  SetFat16(image, 6, 6);  // Plan.txt: 3,000 bytes in clusters 6 and 7
  const std::string path = ::testing::TempDir() + "velmora_fat_loop.img";
  {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), out), image.size());
    // Closing flushes what stdio still buffers, so it has to happen before the command below opens
    // the image.
    std::fclose(out);
  }
  const auto cat = test::RunCli("cat --all '" + path + "' '/My Documents/Projects 2026/Plan.txt'");
  // Removed before the checks, because a failing ASSERT returns from the test and would leave the
  // image behind.
  std::remove(path.c_str());
  // An incomplete file has its own exit code, 3, apart from the 1 given for a missing item or a
  // failed write. The output keeps its full 3000 bytes: 2048 from cluster 6, then 952 zeros.
  EXPECT_EQ(cat.ExitCode, 3);
  ASSERT_EQ(cat.Out.size(), 3000u);
  EXPECT_EQ(cat.Out.substr(2048), std::string(952, '\0'));
  EXPECT_NE(cat.Err.find("is incomplete: bytes 2048-2999 could not be read"), std::string::npos)
      << cat.Err;
}

TEST_F(FatContent, ZeroSizeWritesNothing) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("fat16.img")));
  RecoveredItem item;
  item.Key = 21;
  MemorySink sink;
  EXPECT_TRUE(CopyFatItem(recovery.VolumeContext, item, sink));
  // Counts calls, not bytes: even an empty write would fail here, although the start cluster is a
  // valid one.
  EXPECT_EQ(sink.Writes, 0);
}

// Clusters past the last one of the volume are not read (even when the source goes on), and
// unreadable clusters give zeros; the output keeps its size either way.
TEST_F(FatContent, ClustersPastTheVolumeOrUnreadableGiveZeros) {
  auto image = test::ReadWholeFile(test::FixturePath("fat16.img"));
  ASSERT_EQ(image.size(), 81920u * 512);
  image.resize(image.size() + 64 * 1024, 0xAB);  // bytes after the volume's end
  // The volume has (81920 - 196) / 4 = 20431 data clusters, numbered 2 to 20432. The last one ends
  // exactly at sector 81920, where the appended 0xAB bytes begin, so reading too far would show up
  // as 0xAB instead of zeros.
  const std::uint32_t last = 20432;              // last data cluster of fat16.img
  std::fill_n(image.begin() + ClusterOffset(last - 1), 2 * kCluster, 0x5A);
  std::fill_n(image.begin() + ClusterOffset(30), 3 * kCluster, 0x33);
  auto device = std::make_unique<MemoryDevice>(image);
  // Sector 196 + 29 * 4 + 1 = 313, the second of the four in cluster 31. The good sectors around
  // it are lost too: the whole cluster is expected as zeros below.
  device->FailSectors(196 + (31 - 2) * 4 + 1, 1);  // one sector of cluster 31
  ASSERT_TRUE(OpenLogicalDriveAs(recovery, std::move(device), "memory", "FAT").Ok());

  RecoveredItem tail;
  tail.Key = last - 1;
  // Needs five clusters, but just two are left in the volume. The other three, the last one cut by
  // ten bytes, must come out as zeros.
  tail.Size = 5 * kCluster - 10;
  MemorySink sink;
  ASSERT_TRUE(CopyFatItem(recovery.VolumeContext, tail, sink));
  ASSERT_EQ(sink.Bytes.size(), tail.Size);
  std::vector<std::uint8_t> expected(tail.Size, 0);
  std::fill_n(expected.begin(), 2 * kCluster, 0x5A);
  EXPECT_EQ(sink.Bytes, expected);

  RecoveredItem bad;
  bad.Key = 30;
  bad.Size = 3 * kCluster;
  MemorySink out;
  ASSERT_TRUE(CopyFatItem(recovery.VolumeContext, bad, out));
  std::vector<std::uint8_t> want(bad.Size, 0x33);
  std::fill_n(want.begin() + kCluster, kCluster, 0);
  EXPECT_EQ(out.Bytes, want);
}

TEST_F(FatContent, AFailedWriteStopsAndKeepsWhatWasWritten) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  const RecoveredItem* item = test::FindItem(recovery, "Three Clusters.bin");
  ASSERT_NE(item, nullptr);
  // The item is first copied in full, which shows that it can be read. The failures that follow
  // then come from the sink and not from the source.
  MemorySink whole;
  ASSERT_TRUE(CopyFatItem(recovery.VolumeContext, *item, whole));
  MemorySink full(100);  // the first write already does not fit
  EXPECT_FALSE(CopyFatItem(recovery.VolumeContext, *item, full));
  // The copy gives up at the first refused write and does not offer the remaining clusters.
  EXPECT_EQ(full.Writes, 1);
  EXPECT_TRUE(full.Bytes.empty());

  int error = 0;
  // On Linux /dev/full opens normally and fails writes with ENOSPC, so creation succeeds and the
  // error appears during the copy.
  auto devFull = OutputFile::Create("/dev/full", error);
  ASSERT_NE(devFull, nullptr) << error;
  EXPECT_FALSE(CopyFatItem(recovery.VolumeContext, *item, *devFull));
  EXPECT_EQ(devFull->LastError(), ENOSPC);
}

TEST_F(FatContent, PreviewTakesThirtyMebibytesAndNotOneByteMore) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("fat16.img")));
  RecoveredItem item;
  item.Key = 2;
  item.Size = kPreviewLimit;
  ASSERT_TRUE(ReadItemForPreview(recovery.VolumeContext, item, preview));
  EXPECT_EQ(preview.PreviewLength, kPreviewLimit);
  // The limit is a multiple of the cluster size, so the buffer gets one whole spare cluster, as
  // for the exact multiples in the chain test.
  EXPECT_EQ(preview.PreviewBuffer.size(), kPreviewLimit + kCluster);
  preview.FreePreview();
  EXPECT_TRUE(preview.PreviewBuffer.empty());
  EXPECT_EQ(preview.PreviewLength, 0u);
  item.Size = kPreviewLimit + 1;
  // A file one byte over the limit is refused outright; no shortened preview is left in the
  // buffer.
  EXPECT_FALSE(ReadItemForPreview(recovery.VolumeContext, item, preview));
  EXPECT_TRUE(preview.PreviewBuffer.empty());
  EXPECT_EQ(preview.PreviewLength, 0u);

  // The sink itself keeps to its limit, the buffer and 30 MiB, whatever a reader hands it.
  const std::vector<std::uint8_t> block(kCluster, 0x5A);
  // The buffer is four blocks larger than 30 MiB and the sink's own limit is the largest possible
  // number, so the fixed preview limit is what has to stop the writes. It is reached exactly,
  // after 15360 blocks of 2048 bytes.
  ASSERT_TRUE(preview.AllocatePreview(kPreviewLimit + 4 * kCluster));
  PreviewSink unlimited(preview, ~std::uint64_t{0});
  while (preview.PreviewLength < kPreviewLimit) ASSERT_TRUE(unlimited.Write(block));
  EXPECT_FALSE(unlimited.Write(block));
  EXPECT_EQ(preview.PreviewLength, kPreviewLimit);
  ASSERT_TRUE(preview.AllocatePreview(2 * kCluster));
  // The limit of 2058 falls inside the second block: its first ten bytes are stored and Write
  // returns false. A false result therefore does not mean that nothing was taken.
  PreviewSink limited(preview, kCluster + 10);
  EXPECT_TRUE(limited.Write(block));
  EXPECT_FALSE(limited.Write(block));
  EXPECT_EQ(preview.PreviewLength, kCluster + 10);
  EXPECT_TRUE(limited.IsPreview());
}

std::string Sha256OfText(const std::string& s) {
  return test::Sha256Hex(std::vector<std::uint8_t>(s.begin(), s.end()));
}

TEST(CatCommand, FatFilesAndErrors) {
  const std::string fat16 = test::FixturePath("fat16.img");
  const std::string fat32 = test::FixturePath("fat32.img");
  auto deleted = test::RunCli("cat '" + fat16 + "' '/Three Clusters.bin'");
  EXPECT_EQ(deleted.ExitCode, 0) << deleted.Err;
  EXPECT_EQ(Sha256OfText(deleted.Out),
            "aaf784dc9b8133da33e3e6ad80c62a9a77fc24cf12929db404a17878fe5c740e");
  // This file is live, so it needs --all; the deleted one above is found without it. The path may
  // be given with or without a leading slash.
  auto live = test::RunCli("cat --all '" + fat32 + "' Data/Fragmented.bin");
  EXPECT_EQ(live.ExitCode, 0) << live.Err;
  EXPECT_EQ(Sha256OfText(live.Out),
            "da47b29bada0858835a78a1ff7aea0f4fc76cc14f8fe4347a57bd9f4fdb42d91");

  auto missing = test::RunCli("cat '" + fat16 + "' 'No Such File.txt'");
  EXPECT_EQ(missing.ExitCode, 1);
  // On an error the message goes to stderr and stdout stays empty, so a redirected output file
  // would not receive it as content.
  EXPECT_TRUE(missing.Out.empty());
  EXPECT_NE(missing.Err.find("no such item"), std::string::npos) << missing.Err;
  auto folder = test::RunCli("cat '" + fat16 + "' 'Old Photos'");
  EXPECT_EQ(folder.ExitCode, 1);
  EXPECT_NE(folder.Err.find("is a folder"), std::string::npos) << folder.Err;
  auto full = test::RunCli("cat '" + fat16 + "' 'Three Clusters.bin' >/dev/full");
  EXPECT_EQ(full.ExitCode, 1);
  EXPECT_NE(full.Err.find("Failed to write in destination disk"), std::string::npos) << full.Err;
}

// Where The Sleuth Kit is installed, our copy of each live file equals icat's.
TEST(CatCommand, LiveFatFilesEqualIcat) {
  VELMORA_REQUIRE_TOOLS("icat");  // The Sleuth Kit
  const std::string image = test::FixturePath("fat16.img");
  int compared = 0;
  for (const auto& line : test::ReadManifest("fat16")) {
    // Empty files are left out because two empty outputs would agree without showing anything.
    if (line.Kind != "file" || line.State != "live" || line.Size == 0) continue;
    if (line.Note.find("lfn=yes") == std::string::npos) continue;  // 8.3 names show as stored
    const std::string inode = NoteValue(line.Note, "tsk_inode");
    SCOPED_TRACE(line.Path);
    const auto ours = test::RunCli("cat --all '" + image + "' '" + line.Path + "'");
    ASSERT_EQ(ours.ExitCode, 0) << ours.Err;
    std::string theirs;
    if (FILE* pipe = ::popen(("icat '" + image + "' " + inode).c_str(), "r")) {
      char buffer[65536];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) theirs.append(buffer, n);
      ::pclose(pipe);
    }
    EXPECT_EQ(ours.Out, theirs);
    ++compared;
  }
  // Guards against the filters above leaving too little to compare, in which case the loop would
  // pass without testing much.
  EXPECT_GE(compared, 5);
}

}  // namespace
}  // namespace velmora
