// The NTFS content reader: every fixture stream against its manifest, both through items built
// by hand from the manifest's record numbers and through a real scan; hand-made run lists (holes,
// units, runs past the volume), damaged records, write failures, the preview rules, and cat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "ntfs/mft_record.h"
#include "ntfs/ntfs_content.h"
#include "ntfs/run_content.h"
#include "output/item_preview.h"
#include "output/preview_buffer.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

using test::MemorySink;

struct Extent {
  std::uint32_t Record;
  std::uint16_t Id;
};

// data=R:ID[@VCN],... of a manifest note.
std::vector<Extent> DataExtents(const std::string& note) {
  std::vector<Extent> out;
  const auto at = note.find("data=");
  if (at == std::string::npos) return out;
  std::stringstream ss(note.substr(at + 5, note.find(' ', at) - at - 5));
  std::string part;
  while (std::getline(ss, part, ',')) {
    const auto colon = part.find(':');
    out.push_back({static_cast<std::uint32_t>(std::stoul(part.substr(0, colon))),
                   static_cast<std::uint16_t>(std::stoul(part.substr(colon + 1)))});
  }
  return out;
}

// The item at `path` (FILE or FILE:STREAM as the manifest writes it) with attribute id `id`.
const RecoveredItem* FindStream(const Recovery& recovery, const std::string& path,
                                std::uint16_t id) {
  std::vector<const RecoveredItem*> level{recovery.Tree.RootItem};
  std::stringstream ss(path);  // a named stream is listed as FILE:STREAM
  std::string part;
  while (std::getline(ss, part, '/')) {
    std::vector<const RecoveredItem*> next;
    for (const RecoveredItem* folder : level) {
      for (const RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
        if (c->Name == FromUtf8(part)) next.push_back(c);
      }
    }
    level = next;
  }
  for (const RecoveredItem* item : level) {
    if (!item->IsFolder() && item->DataAttributeId == id) return item;
  }
  return nullptr;
}

class NtfsContent : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void TearDown() override {
    preview.FreePreview();
    CloseVolume(recovery);
  }

  // Copies and previews `item`; checks both against the manifest line.
  void Check(const RecoveredItem& item, const test::ManifestLine& line) {
    MemorySink sink;
    EXPECT_TRUE(CopyNtfsItem(recovery.VolumeContext, item, sink));
    EXPECT_EQ(sink.Bytes.size(), line.Size);
    EXPECT_EQ(test::Sha256Hex(sink.Bytes), line.Sha256);
    ASSERT_TRUE(ReadItemForPreview(recovery.VolumeContext, item, preview));
    EXPECT_EQ(preview.PreviewLength, line.Size);
    EXPECT_EQ(test::Sha256Hex({preview.PreviewBuffer.begin(),
                               preview.PreviewBuffer.begin() +
                                   static_cast<std::ptrdiff_t>(preview.PreviewLength)}),
              line.Sha256);
    preview.FreePreview();
  }

  test::RecordingPage page;
  PreviewData preview;
};

// The streams that must be there, named by what makes each one hard.
const std::map<std::string, std::string> kRequired = {
    {"deleted_in_live/small_resident.txt", "deleted resident"},
    {"deleted_in_live/contiguous_81000.bin", "deleted contiguous, 16 + 4 clusters cut at size"},
    {"deleted_in_live/frag_deleted.txt", "deleted fragmented, runs of 5 and 20"},
    {"streams/with_stream.txt:comment", "second stream, resident"},
    {"streams/deleted_with_stream.txt:extra", "second stream of a deleted file"},
    {"attrlist/linked_live.txt", "$DATA in an extension record"},
    {"attrlist/many_runs.txt", "extents in the base and an extension record"},
    {"compressed/text_5units.txt", "compressed units followed by holes"},
    {"compressed/random.bin", "incompressible unit, compressed tail without a hole"},
    {"compressed/last_chunk_stored.bin", "last chunk stored, ending at 64 KiB"},
    {"compressed/three_clusters.bin", "units of 3 clusters and 13 of hole"},
    {"compressed/deleted_text.txt", "deleted compressed, 1-cluster compressed tail"},
    {"compressed/deleted_mixed.bin", "a plain unit merged with the next unit's clusters"},
    {"sparse/hole_live.bin", "starts with a hole"},
    {"sparse/hole_deleted.bin", "deleted, starts with a hole, initialized size short"},
    {"sparse/tail_hole.bin", "ends with a hole"},
};

TEST_F(NtfsContent, HandBuiltItemsMatchTheManifests) {
  for (const char* image : {"ntfs", "ntfs_compressed"}) {
    ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath(std::string(image) + ".img")));
    int checked = 0;
    for (const test::ManifestLine& line : test::ReadManifest(image)) {
      const auto extents = DataExtents(line.Note);
      if (line.Kind == "dir" || extents.empty()) continue;
      SCOPED_TRACE(line.Path);
      ++checked;
      RecoveredItem item;
      item.Size = line.Size;
      item.DataAttributeId = extents[0].Id;
      for (const Extent& e : extents) {
        const auto sector = LocateMftRecord(recovery.VolumeContext, recovery.Mft, e.Record);
        ASSERT_TRUE(sector.has_value());
        AppendSector(&item, *sector);
      }
      Check(item, line);
    }
    EXPECT_GT(checked, 5) << image;
  }
}

TEST_F(NtfsContent, ScannedItemsMatchTheManifests) {
  std::set<std::string> found;
  for (const char* image : {"ntfs", "ntfs_compressed"}) {
    ASSERT_EQ(
        test::ScanImage(recovery, test::FixturePath(std::string(image) + ".img"), false, page), 1u);
    for (const test::ManifestLine& line : test::ReadManifest(image)) {
      const auto extents = DataExtents(line.Note);
      if (line.Kind == "dir" || extents.empty() || line.Size == 0) continue;
      SCOPED_TRACE(line.Path);
      const RecoveredItem* item = FindStream(recovery, line.Path, extents[0].Id);
      if (!item) {
        // Not listed: a file under a reused folder, or one whose base record lost its $DATA.
        EXPECT_EQ(kRequired.count(line.Path), 0u);
        continue;
      }
      EXPECT_EQ(item->Size, line.Size);
      Check(*item, line);
      if (kRequired.count(line.Path)) found.insert(line.Path);
    }
  }
  EXPECT_EQ(found.size(), kRequired.size());
}

// ntfs.img: 4 KiB clusters, 8192 of them; contiguous_81000.bin lies in clusters 4622..4641.
TEST_F(NtfsContent, HandMadeRunLists) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("ntfs.img")));
  MemorySink whole;
  ASSERT_TRUE(WriteDataRuns(recovery.VolumeContext, {{20, 4622}}, 81000, whole));
  ASSERT_EQ(whole.Bytes.size(), 81000u);
  EXPECT_EQ(test::Sha256Hex(whole.Bytes),
            "f887bcd59f2501896ae812bacf3aab49fb15a899277fcadee4dcaaeb32923f10");
  const std::vector<std::uint8_t> first(whole.Bytes.begin(), whole.Bytes.begin() + 8192);

  // A leading hole gives zeros, never the start of the volume.
  MemorySink holed;
  ASSERT_TRUE(WriteDataRuns(recovery.VolumeContext, {{3, 0}, {2, 4622}}, 5 * 4096, holed));
  std::vector<std::uint8_t> expected(3 * 4096, 0);
  expected.insert(expected.end(), first.begin(), first.end());
  EXPECT_EQ(holed.Bytes, expected);

  // Runs past the volume: zeros for the copy, bounded by the size; the preview stops with false.
  MemorySink past;
  ASSERT_TRUE(WriteDataRuns(recovery.VolumeContext, {{0xFFFFFFFF, 0xFFFFFFFFFFull}, {7, 9000}},
                            100000, past));
  EXPECT_EQ(past.Bytes, std::vector<std::uint8_t>(100000, 0));
  ASSERT_TRUE(preview.AllocatePreview((100000 / 4096 + 1) * 4096));
  PreviewSink cut(preview, 100000);
  EXPECT_FALSE(WriteDataRuns(recovery.VolumeContext, {{2, 4622}, {5, 9000}}, 100000, cut));
  EXPECT_EQ(preview.PreviewLength, 8192u);

  // The preview never passes the size, whatever the runs cover.
  ASSERT_TRUE(preview.AllocatePreview((5000 / 4096 + 1) * 4096));
  PreviewSink small(preview, 5000);
  EXPECT_TRUE(WriteDataRuns(recovery.VolumeContext, {{20, 4622}}, 5000, small));
  EXPECT_EQ(preview.PreviewLength, 5000u);
  EXPECT_TRUE(std::equal(preview.PreviewBuffer.begin(), preview.PreviewBuffer.begin() + 5000,
                         first.begin()));
}

// An item whose $DATA claims 5,000 bytes but an initialized size of 0: the copy writes nothing
// and succeeds, the preview reads the clusters.
TEST_F(NtfsContent, InitializedSizeZeroWritesNothing) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("ntfs.img")));
  const std::uint64_t sector = *LocateMftRecord(recovery.VolumeContext, recovery.Mft, 79);
  CloseVolume(recovery);
  auto image = test::ReadWholeFile(test::FixturePath("ntfs.img"));
  std::vector<std::uint8_t> record(
      image.begin() + static_cast<std::ptrdiff_t>(sector * 512),
      image.begin() + static_cast<std::ptrdiff_t>(sector * 512 + 1024));
  ASSERT_TRUE(ApplyFixups(record));
  std::size_t data = 0;
  ForEachAttribute(record, [&](std::size_t at, std::span<const std::uint8_t> attribute) {
    if (le32(attribute, kAttrType) == kAttrData) data = at;
    return data == 0;
  });
  ASSERT_NE(data, 0u);
  for (int k = 0; k < 8; ++k) image[sector * 512 + data + kAttrInitializedSize + k] = 0;
  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "NTFS"));
  RecoveredItem item;
  item.Size = 5000;
  item.DataAttributeId = 1;
  AppendSector(&item, sector);
  MemorySink sink;
  EXPECT_TRUE(CopyNtfsItem(recovery.VolumeContext, item, sink));
  EXPECT_EQ(sink.Writes, 0);
  ASSERT_TRUE(ReadItemForPreview(recovery.VolumeContext, item, preview));
  EXPECT_EQ(preview.PreviewLength, 5000u);
}

TEST_F(NtfsContent, ARejectedRecordFailsAndAFullDestinationFails) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("ntfs.img")));
  RecoveredItem broken;
  broken.Size = 300;
  AppendSector(&broken, 1000);  // a sector that holds no MFT record
  MemorySink sink;
  EXPECT_FALSE(CopyNtfsItem(recovery.VolumeContext, broken, sink));
  EXPECT_TRUE(sink.Bytes.empty());
  ASSERT_TRUE(ReadItemForPreview(recovery.VolumeContext, broken,
                                 preview));  // the dispatch shows what was read: nothing
  EXPECT_EQ(preview.PreviewLength, 0u);

  RecoveredItem item;  // contiguous_81000.bin
  item.Size = 81000;
  item.DataAttributeId = 1;
  AppendSector(&item, *LocateMftRecord(recovery.VolumeContext, recovery.Mft, 79));
  MemorySink full(100);
  EXPECT_FALSE(CopyNtfsItem(recovery.VolumeContext, item, full));
  EXPECT_EQ(full.Writes, 1);
  int error = 0;
  auto devFull = OutputFile::Create("/dev/full", error);
  ASSERT_NE(devFull, nullptr);
  EXPECT_FALSE(CopyNtfsItem(recovery.VolumeContext, item, *devFull));
  EXPECT_EQ(devFull->LastError(), ENOSPC);
}

// A destination that fills up in the middle of a file keeps every byte written before.
TEST_F(NtfsContent, AWriteFailingMidwayKeepsTheBytesBefore) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("ntfs_compressed.img")));
  RecoveredItem item;  // compressed/text_5units.txt: six units, one write each
  item.Size = 350000;
  item.DataAttributeId = 1;
  AppendSector(&item, *LocateMftRecord(recovery.VolumeContext, recovery.Mft, 65));
  MemorySink whole;
  ASSERT_TRUE(CopyNtfsItem(recovery.VolumeContext, item, whole));
  MemorySink full(3 * 65536 + 10);
  EXPECT_FALSE(CopyNtfsItem(recovery.VolumeContext, item, full));
  EXPECT_EQ(full.Writes, 4);
  ASSERT_EQ(full.Bytes.size(), 3u * 65536);
  EXPECT_TRUE(std::equal(full.Bytes.begin(), full.Bytes.end(), whole.Bytes.begin()));
}

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Our cat of live files and streams equals The Sleuth Kit's icat.
TEST(CatCommand, LiveNtfsFilesEqualIcat) {
  VELMORA_REQUIRE_TOOLS("icat");  // The Sleuth Kit
  struct Case {
    const char* image;
    const char* path;
    const char* stream;  // --stream, or empty
    const char* address;
  } cases[] = {
      {"ntfs.img", "docs/manual.txt", "", "73"},
      {"ntfs.img", "deleted_in_live/frag_live.txt", "", "83"},
      {"ntfs.img", "streams/with_stream.txt:comment", "", "90-128-3"},
      {"ntfs.img", "streams/with_stream.txt", "3", "90-128-3"},  // the file's stream by its id
      {"ntfs.img", "attrlist/linked_live.txt", "", "94"},
      {"ntfs.img", "attrlist/many_runs.txt", "", "97"},
      {"ntfs_compressed.img", "compressed/text_5units.txt", "", "65"},
      {"ntfs_compressed.img", "compressed/random.bin", "", "66"},
      {"ntfs_compressed.img", "sparse/hole_live.bin", "", "73"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string image = test::FixturePath(c.image);
    const std::string stream = *c.stream ? std::string(" --stream ") + c.stream : "";
    const auto ours = test::RunCli("cat --all '" + image + "' '" + c.path + "'" + stream);
    ASSERT_EQ(ours.ExitCode, 0) << ours.Err;
    EXPECT_EQ(ours.Out, CommandOutput("icat '" + image + "' " + c.address));
  }
}

TEST(CatCommand, NtfsStreamsAndErrors) {
  const std::string image = test::FixturePath("ntfs.img");
  const auto first = test::RunCli("cat '" + image + "' streams/deleted_with_stream.txt");
  EXPECT_EQ(first.ExitCode, 0);
  EXPECT_EQ(first.Out.size(), 5000u);
  const auto second =
      test::RunCli("cat '" + image + "' streams/deleted_with_stream.txt --stream 3");
  EXPECT_EQ(second.ExitCode, 0);
  EXPECT_EQ(second.Out.size(), 9000u);
  // A named stream has a path of its own, FILE:STREAM, in the listing, its JSON and cat.
  const auto named = test::RunCli("cat '" + image + "' streams/deleted_with_stream.txt:extra");
  EXPECT_EQ(named.ExitCode, 0) << named.Err;
  EXPECT_EQ(named.Out, second.Out);
  const auto json = test::RunCli("list --json '" + image + "'");
  EXPECT_NE(json.Out.find("{\"path\": \"streams/deleted_with_stream.txt:extra\", "
                          "\"name\": \"deleted_with_stream.txt:extra\", \"size\": 9000,"),
            std::string::npos)
      << json.Out;
  const auto text = test::RunCli("list '" + image + "'");
  EXPECT_NE(text.Out.find("\n  only_stream.txt:payload\t500\tdeleted\t"), std::string::npos)
      << text.Out;
  const auto none = test::RunCli("cat '" + image + "' streams/deleted_with_stream.txt --stream 9");
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_NE(none.Err.find("stream id 9"), std::string::npos) << none.Err;
  const auto folder = test::RunCli("cat '" + image + "' deleted_folder");
  EXPECT_EQ(folder.ExitCode, 1);
  EXPECT_NE(folder.Err.find("is a folder"), std::string::npos);
}

}  // namespace
}  // namespace velmora
