// Content that could not be read is never reported as recovered: what can be read is delivered
// with zeros in place of the rest, and the copy says which bytes those are; cat and recover
// exit 3 with a warning, the save's closing message counts the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "ntfs/mft_record.h"
#include "output/item_content.h"
#include "output/save_run.h"
#include "presentation/string_table.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/content_gaps.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// ntfs.img, 4 KiB clusters: contiguous_text.txt (150,000 bytes) lies in clusters 4642-4678,
// contiguous_81000.bin in 4622-4641.
constexpr const char* kCut = "deleted_in_live/contiguous_text.txt";
// The control file: its 20 clusters end at 4641, just before the damaged file begins, so neither
// kind of damage touches it.
constexpr const char* kWhole = "deleted_in_live/contiguous_81000.bin";
// Must be below the file's 37 clusters for anything to be missing, and must fit in one byte, since
// ShortRunList writes it over a one-byte run length. Ten clusters keep 40960 bytes.
constexpr std::uint64_t kKeptClusters = 10;

class IncompleteContent : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override {
    original_ = test::ReadWholeFile(test::FixturePath("ntfs.img"));
    ASSERT_FALSE(original_.empty());
    folder_ = test::MakeTempFolder();
  }
  void TearDown() override {
    CloseVolume(recovery);
    fs::remove_all(folder_);
  }

  // The image cut in the middle of contiguous_text.txt, as `head -c` leaves a failed copy.
  std::vector<std::uint8_t> Truncated() const {
    // The cut falls at cluster 4652, so clusters 4642 to 4651 of the file remain and the other 27
    // are gone.
    return {original_.begin(), original_.begin() + (4642 + kKeptClusters) * 4096};
  }

  // The image with contiguous_text.txt's $DATA attribute changed by `edit`, given the image and
  // the attribute's byte offset in it.
  std::vector<std::uint8_t> EditData(
      const std::function<void(std::vector<std::uint8_t>&, std::size_t)>& edit) {
    std::vector<std::uint8_t> bytes = original_;
    EXPECT_TRUE(Open(bytes, true));
    const RecoveredItem* item = test::FindItem(recovery, kCut);
    EXPECT_NE(item, nullptr);
    if (!item) return bytes;
    EXPECT_FALSE(item->SectorList.empty());
    const std::uint64_t sector = item->SectorList.front();
    std::vector<std::uint8_t> record;
    EXPECT_TRUE(ReadMftRecord(recovery.VolumeContext, sector, record));
    ForEachAttribute(record, [&](std::size_t at, std::span<const std::uint8_t> attribute) {
      if (le32(attribute, kAttrType) != kAttrData) return true;
      const std::size_t runs = at + le16(attribute, kAttrRunListOffset);
      EXPECT_EQ(record[runs] & 0x0F, 1) << "a one-byte run length";
      EXPECT_EQ(record[runs + 1], 37);
      EXPECT_LT(runs + 2, 510u) << "the header and first run lie before a fixed-up sector tail";
      edit(bytes, sector * 512 + at);
      return false;
    });
    CloseVolume(recovery);
    return bytes;
  }

  // The image with contiguous_text.txt's one run shortened to kKeptClusters clusters, so that
  // its run list covers less than its size.
  std::vector<std::uint8_t> ShortRunList() {
    return EditData([&](std::vector<std::uint8_t>& bytes, std::size_t attribute) {
      bytes[attribute +
            le16(std::span<const std::uint8_t>(bytes).subspan(attribute), kAttrRunListOffset) + 1] =
          kKeptClusters;
    });
  }

  // The image with contiguous_text.txt claiming 2^40 bytes (allocated, data and initialized size).
  std::vector<std::uint8_t> TebibyteClaim() {
    return EditData([](std::vector<std::uint8_t>& bytes, std::size_t attribute) {
      for (const std::size_t field : {0x28, 0x30, 0x38}) {
        for (int i = 0; i < 8; ++i) bytes[attribute + field + i] = i == 5 ? 0x01 : 0x00;
      }
    });
  }

  bool Open(std::vector<std::uint8_t> bytes, bool deletedOnly) {
    if (!test::OpenBytesAsDrive(recovery, std::move(bytes), "NTFS")) return false;
    return test::ScanPrepared(recovery, deletedOnly, page_) == 1;
  }

  // Copies `path` of the open volume; the gaps it reports.
  ContentGaps Copy(const char* path, test::MemorySink& sink) {
    ContentGaps gaps;
    const RecoveredItem* item = test::FindItem(recovery, path);
    EXPECT_NE(item, nullptr) << path;
    if (item) {
      EXPECT_TRUE(CopyItemContent(recovery.VolumeContext, *item, sink, &gaps));
    }
    return gaps;
  }

  std::string WriteImage(const std::vector<std::uint8_t>& bytes) const {
    const std::string path = folder_ + "/source.img";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a command reads it. A second call replaces the first image.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  std::vector<std::uint8_t> original_;
  std::string folder_;
  test::RecordingPage page_;
  SaveRun run_;
};

TEST_F(IncompleteContent, TheReadersNameTheZeroFilledBytesAndKeepWhatCouldBeRead) {
  const std::uint64_t kept = kKeptClusters * 4096;
  for (const bool truncated : {true, false}) {
    SCOPED_TRACE(truncated ? "clusters past the end of a truncated image"
                           : "run list short of the size");
    ASSERT_TRUE(Open(truncated ? Truncated() : ShortRunList(), true));
    test::MemorySink cut;
    const ContentGaps gaps = Copy(kCut, cut);
    ASSERT_EQ(gaps.Ranges().size(), 1u);
    EXPECT_EQ(gaps.Ranges()[0].First, kept);
    EXPECT_EQ(gaps.Ranges()[0].End, 150000u);
    EXPECT_EQ(gaps.Describe(), "bytes 40960-149999");
    ASSERT_EQ(cut.Bytes.size(), 150000u);
    const std::size_t at = 4642 * 4096;
    EXPECT_TRUE(std::equal(cut.Bytes.begin(), cut.Bytes.begin() + kept, original_.begin() + at));
    EXPECT_TRUE(
        std::all_of(cut.Bytes.begin() + kept, cut.Bytes.end(), [](auto b) { return b == 0; }));

    test::MemorySink whole;
    EXPECT_TRUE(Copy(kWhole, whole).Empty());
    EXPECT_EQ(whole.Bytes.size(), 81000u);
    CloseVolume(recovery);
  }
}

TEST_F(IncompleteContent, CatAndRecoverExit3WithAWarningAndCompleteFilesStillGive0) {
  for (const bool truncated : {true, false}) {
    SCOPED_TRACE(truncated ? "truncated image" : "short run list");
    const std::string image = WriteImage(truncated ? Truncated() : ShortRunList());
    const test::CliResult cut = test::RunCli("cat " + image + " " + kCut);
    EXPECT_EQ(cut.ExitCode, 3);
    // Exit code 3 does not mean shortened output: cat still writes the full size, with the gap
    // filled.
    EXPECT_EQ(cut.Out.size(), 150000u);
    EXPECT_NE(cut.Err.find("bytes 40960-149999 could not be read"), std::string::npos) << cut.Err;

    const test::CliResult whole = test::RunCli("cat " + image + " " + kWhole);
    EXPECT_EQ(whole.ExitCode, 0) << whole.Err;
    EXPECT_EQ(whole.Err, "");

    // Each pass gets its own folder, so the saved path begins with Undelete0 both times.
    const std::string destination = folder_ + "/out" + (truncated ? "1" : "2");
    fs::create_directory(destination);
    const test::CliResult saved = test::RunCli("recover " + image + " --to " + destination);
    EXPECT_EQ(saved.ExitCode, 3);
    EXPECT_NE(saved.Err.find("Warning: " + destination + "/Undelete0/" + kCut + " is incomplete"),
              std::string::npos)
        << saved.Err;
    EXPECT_EQ(saved.Err.find("Saving operation completed successfully"), std::string::npos);
  }
  // A volume whose content is all there: nothing to warn about.
  const test::CliResult clean =
      test::RunCli("recover " + test::FixturePath("ntfs.img") + " --to " + folder_);
  EXPECT_EQ(clean.ExitCode, 0) << clean.Err;
  EXPECT_EQ(clean.Err.find("incomplete"), std::string::npos);
}

TEST_F(IncompleteContent, TheSavesClosingMessageCountsTheIncompleteFiles) {
  ASSERT_TRUE(Open(Truncated(), true));
  test::ResetSaveSettings(run_, folder_);
  EXPECT_EQ(test::SaveEverything(recovery, page_, run_), 1u);
  ASSERT_FALSE(run_.IncompleteFiles.empty());
  EXPECT_TRUE(std::any_of(
      run_.IncompleteFiles.begin(), run_.IncompleteFiles.end(),
      [](const IncompleteFile& f) { return f.Path == std::string("Undelete0/") + kCut; }));
  ASSERT_FALSE(page_.Boxes.empty());
  EXPECT_EQ(page_.Boxes.back(), FormatString(280, std::to_string(run_.IncompleteFiles.size())));
}

// A size past what the volume holds is not delivered as zeros: the content ends where its clusters
// do, and the rest is reported as not read.
TEST_F(IncompleteContent, ASizePastTheVolumeEndsWithItsClusters) {
  constexpr std::uint64_t kClaim = std::uint64_t{1} << 40;
  constexpr std::uint64_t kRuns = 37 * 4096;  // what the file's one run covers
  ASSERT_TRUE(Open(TebibyteClaim(), true));
  const RecoveredItem* item = test::FindItem(recovery, kCut);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Size, kClaim);
  test::MemorySink sink(64 << 20);  // the old zeros would overflow it
  const ContentGaps gaps = Copy(kCut, sink);
  ASSERT_EQ(sink.Bytes.size(), kRuns);
  const std::size_t at = 4642 * 4096;
  EXPECT_TRUE(std::equal(sink.Bytes.begin(), sink.Bytes.end(), original_.begin() + at));
  EXPECT_EQ(gaps.Describe(), "bytes 151552-1099511627775");

  // FAT: a deleted file read contiguously from the volume's last but one cluster.
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("fat16.img")));
  RecoveredItem fat;
  fat.Key = 20431;
  fat.Size = 0xFFFFFFFF;
  test::MemorySink fatSink(64 << 20);
  ContentGaps fatGaps;
  ASSERT_TRUE(CopyItemContent(recovery.VolumeContext, fat, fatSink, &fatGaps));
  EXPECT_EQ(fatSink.Bytes.size(), 2u * 2048);
  EXPECT_EQ(fatGaps.Describe(), "bytes 4096-4294967294");
  CloseVolume(recovery);

  // The command line: exit 3 and the warning; the saved file is as long as the runs.
  const std::string image = WriteImage(TebibyteClaim());
  const test::CliResult cut = test::RunCli("cat " + image + " " + kCut);
  EXPECT_EQ(cut.ExitCode, 3);
  EXPECT_EQ(cut.Out.size(), kRuns);
  EXPECT_NE(cut.Err.find("bytes 151552-1099511627775 could not be read"), std::string::npos)
      << cut.Err;
  const std::string destination = folder_ + "/out";
  fs::create_directory(destination);
  const test::CliResult saved = test::RunCli("recover " + image + " --to " + destination);
  EXPECT_EQ(saved.ExitCode, 3) << saved.Err;
  EXPECT_EQ(fs::file_size(destination + "/Undelete0/" + kCut), kRuns);
}

TEST(ContentGaps, RangesMergeClipAndDescribe) {
  ContentGaps gaps;
  gaps.Add(8192, 4096);
  gaps.Add(0, 4096);
  gaps.Add(4096, 100);  // touches the first
  gaps.Add(9000, 10);   // inside the second
  gaps.Add(20000, 0);   // nothing
  // The ranges come out sorted and merged whatever the order of adding: 0-4095 and 4096-4195 join,
  // and 9000-9009 vanishes inside 8192-12287.
  ASSERT_EQ(gaps.Ranges().size(), 2u);
  EXPECT_EQ(gaps.Describe(), "bytes 0-4195 and 8192-12287");
  gaps.Add(30000, 5);
  // Drops the range at 30000 entirely and shortens the second one to end at byte 9999.
  gaps.ClipTo(10000);
  EXPECT_EQ(gaps.Describe(), "bytes 0-4195 and 8192-9999");
  gaps.ClipTo(0);
  EXPECT_TRUE(gaps.Empty());
  // Ten separate ranges are more than Describe lists: it names eight and sums up 800-809 and
  // 900-909 as 20 bytes in 2 ranges.
  for (std::uint64_t i = 0; i < 10; ++i) gaps.Add(i * 100, 10);
  EXPECT_EQ(gaps.Describe(),
            "bytes 0-9, 100-109, 200-209, 300-309, 400-409, 500-509, 600-609, 700-709 and 20 "
            "more in 2 other ranges");
}

}  // namespace
}  // namespace velmora
