// The MFT scan on the NTFS fixture images: every manifest row lands where it belongs, with the
// size, stream id and record sectors the content reader needs; placeholders, pruning, progress
// and Stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "ntfs/data_runs.h"
#include "ntfs/mft_record.h"
#include "presentation/progress_percent.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

struct ExpectedItem {
  std::string Path;
  std::uint64_t Size = 0;
  std::uint32_t Key = 0;
  std::uint16_t DataAttributeId = 0;
  std::vector<std::uint32_t> Records;  // the records SectorList points at, in order
  bool Deleted = false;
  bool operator<(const ExpectedItem& o) const {
    return std::tie(Path, Size) < std::tie(o.Path, o.Size);
  }
};

std::map<std::string, std::string> NoteFields(const std::string& note) {
  std::map<std::string, std::string> fields;
  std::stringstream ss(note);
  std::string word;
  while (ss >> word) {
    const auto eq = word.find('=');
    fields[word.substr(0, eq)] = eq == std::string::npos ? "" : word.substr(eq + 1);
  }
  return fields;
}

// The files and streams a scan must list, from the manifest. Rows in a folder whose record was
// taken by a file go under "#<record>"; named streams are items of their file's path.
std::vector<ExpectedItem> ExpectedFiles(const std::string& image, bool deletedOnly) {
  std::vector<ExpectedItem> out;
  std::map<std::string, std::string> lostFolders;  // folder path -> "#record"
  for (const auto& row : test::ReadManifest(image.substr(0, image.find(".img")))) {
    const auto note = NoteFields(row.Note);
    if (row.Kind == "dir") {
      if (note.count("reused_by")) lostFolders[row.Path] = "#" + note.at("record");
      continue;
    }
    if (row.Size == 0 || note.count("base_stripped")) continue;  // never listed
    if (deletedOnly && row.State != "deleted") continue;
    ExpectedItem e;
    e.Path = row.Path;  // a named stream is listed as FILE:STREAM
    for (const auto& [folder, placeholder] : lostFolders) {
      if (e.Path.rfind(folder + "/", 0) == 0) e.Path = placeholder + e.Path.substr(folder.size());
    }
    e.Size = row.Size;
    e.Key = static_cast<std::uint32_t>(std::stoul(note.at("record")));
    e.Deleted = row.State == "deleted";
    // data=RECORD:ID[@VCN],...: the stream's extents; its id is the first extent's.
    // Rows written after the layout was read carry no data= (took_folder_record.txt).
    std::stringstream extents(note.count("data") ? note.at("data") : "");
    std::string extent;
    while (std::getline(extents, extent, ',')) {
      const auto colon = extent.find(':');
      const auto record = static_cast<std::uint32_t>(std::stoul(extent.substr(0, colon)));
      if (e.Records.empty()) {
        e.DataAttributeId = static_cast<std::uint16_t>(std::stoul(extent.substr(colon + 1)));
      }
      if (e.Records.empty() || e.Records.back() != record) e.Records.push_back(record);
    }
    out.push_back(e);
  }
  return out;
}

class NtfsScan : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  // Opens and prepares `image`, notes where every record is, and scans it.
  void Scan(const std::string& image, bool deletedOnly) {
    const std::string path = test::FixturePath(image);
    ASSERT_FALSE(path.empty()) << image;
    ASSERT_TRUE(test::OpenImageAsDrive(recovery, path));
    NoteRecordSectors();
    ASSERT_EQ(test::ScanPrepared(recovery, deletedOnly, page_), 1u);
  }
  void NoteRecordSectors() {
    sectors_.clear();
    for (std::uint32_t r = 0; r < recovery.Mft.MftRecordCount; ++r)
      sectors_[r] = LocateMftRecord(recovery.VolumeContext, recovery.Mft, r).value_or(0);
  }
  std::vector<std::uint64_t> SectorsOf(const std::vector<std::uint32_t>& records) {
    std::vector<std::uint64_t> out;
    for (auto r : records) out.push_back(sectors_.at(r));
    return out;
  }

  test::RecordingPage page_;
  std::map<std::uint32_t, std::uint64_t> sectors_;
};

struct ScanCase {
  const char* image;
  bool deletedOnly;
};
void PrintTo(const ScanCase& c, std::ostream* out) {
  *out << c.image << (c.deletedOnly ? " deleted only" : " all entries");
}

class NtfsManifestScan : public NtfsScan, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(NtfsManifestScan, EveryFileAndFolderIsWhereItBelongs) {
  const auto [image, deletedOnly] = GetParam();
  const auto expectedFiles = ExpectedFiles(image, deletedOnly);
  ASSERT_FALSE(expectedFiles.empty());
  Scan(image, deletedOnly);

  // Files: the same paths and sizes, each with its record, stream id and record sectors.
  std::multiset<ExpectedItem> expected(expectedFiles.begin(), expectedFiles.end());
  std::set<std::string> folders;
  for (const auto& [path, item] : test::ItemsWithPaths(recovery)) {
    if (item->IsFolder()) {
      folders.insert(path);
      continue;
    }
    ExpectedItem e;
    e.Path = path;
    e.Size = item->Size;
    const auto match = expected.find(e);
    if (match == expected.end()) {
      ADD_FAILURE() << image << ": listed but not expected: " << e.Path << " " << e.Size;
      continue;
    }
    EXPECT_EQ(item->Key, match->Key) << e.Path;
    if (!match->Records.empty()) {
      EXPECT_EQ(item->DataAttributeId, match->DataAttributeId) << e.Path;
      EXPECT_EQ(item->SectorList, SectorsOf(match->Records)) << e.Path;
    } else {
      EXPECT_EQ(item->SectorList, SectorsOf({match->Key})) << e.Path;
    }
    EXPECT_EQ(item->Flags & kRecordStateFlags, match->Deleted ? 0 : InUse) << e.Path;
    expected.erase(match);
  }
  for (const auto& e : expected)
    ADD_FAILURE() << image << ": not listed: " << e.Path << " " << e.Size;

  // Folders: exactly those on the way to a listed file.
  std::set<std::string> wantedFolders;
  for (const auto& f : expectedFiles) {
    for (auto slash = f.Path.find('/'); slash != std::string::npos;
         slash = f.Path.find('/', slash + 1)) {
      wantedFolders.insert(f.Path.substr(0, slash));
    }
  }
  EXPECT_EQ(folders, wantedFolders);
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsManifestScan,
                         ::testing::Values(ScanCase{"ntfs.img", true}, ScanCase{"ntfs.img", false},
                                           ScanCase{"ntfs_compressed.img", true},
                                           ScanCase{"ntfs_compressed.img", false}),
                         [](const auto& param) {
                           std::string name = param.param.image;
                           name = name.substr(0, name.find('.'));
                           return name + (param.param.deletedOnly ? "_deleted" : "_all");
                         });

TEST_F(NtfsScan, PlacementOfTheTrickyRecords) {
  Scan("ntfs.img", true);
  // The folder's record now holds a file: its deleted child is under "#64" below the root.
  const RecoveredItem* lost = test::FindItem(recovery, "#64");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->Parent, recovery.Tree.RootItem);
  EXPECT_EQ(lost->Flags, Folder);
  EXPECT_EQ(lost->ParentKey, 5u);
  EXPECT_NE(test::FindItem(recovery, "#64/orphan.txt"), nullptr);
  // Children met before their folder: the placeholder took the folder's name and place.
  const RecoveredItem* late = test::FindItem(recovery, "late_parent");
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->Key, 68u);
  EXPECT_EQ(late->Flags, InUse | Folder);
  EXPECT_EQ(late->Parent, recovery.Tree.RootItem);
  EXPECT_EQ(test::FindItem(recovery, "#68"), nullptr);
  // A folder tree removed as a whole.
  const RecoveredItem* sub = test::FindItem(recovery, "deleted_folder/sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Flags, Folder);
  // Two non-empty streams: the file is listed once by its name and once as FILE:STREAM.
  std::vector<std::u16string> names;
  for (const RecoveredItem* c = test::FindItem(recovery, "streams")->FirstChild; c;
       c = c->NextSibling) {
    names.push_back(c->Name);
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), u"deleted_with_stream.txt"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"deleted_with_stream.txt:extra"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"only_stream.txt:payload"), 1);
  // A live tree without deleted files is pruned; its files are there with --all.
  EXPECT_EQ(test::FindItem(recovery, "docs"), nullptr);
  Scan("ntfs.img", false);
  EXPECT_NE(test::FindItem(recovery, "docs/nested/deeper/leaf.bin"), nullptr);
  EXPECT_NE(test::FindItem(recovery, "late_parent/early_file.txt"), nullptr);
  EXPECT_EQ(test::FindItem(recovery, "late_parent/early_file.txt")->Flags & kRecordStateFlags,
            InUse);
}

TEST_F(NtfsScan, SystemAndExtensionRecordsNeverBecomeItems) {
  Scan("ntfs.img", false);
  const std::set<std::uint32_t> extension{96, 98, 99, 100};
  for (const auto& e : test::TreeEntries(recovery)) {
    const auto key = static_cast<std::uint32_t>(std::stoul(e.Address));
    if (e.Path.rfind('#', 0) == 0 && e.Folder)
      continue;  // placeholders carry their lost folder's key
    EXPECT_GE(key, 11u) << e.Path;
    EXPECT_EQ(extension.count(key), 0u) << e.Path;
  }
}

TEST_F(NtfsScan, ProgressCountsRecordsOfTheMft) {
  Scan("ntfs.img", true);
  ASSERT_FALSE(page_.Messages.empty());
  EXPECT_EQ(page_.Messages.front().WParam, 0u);
  // $MFT holds 104 records in 27 allocated clusters; the count goes by the clusters.
  constexpr std::uint64_t kRecords = 27 * 8 / 2;
  std::uint64_t last = 0;
  for (const auto& m : page_.Messages) {
    EXPECT_EQ(m.Message, WM_WORKER_PROGRESS);
    EXPECT_EQ(m.LParam, kRecords);
    EXPECT_LT(m.WParam, kRecords);
    if (&m != &page_.Messages.front()) {
      EXPECT_GT(m.WParam, last);
    }
    last = m.WParam;
  }
  EXPECT_GE(last, kRecords - 2);
  EXPECT_TRUE(recovery.Mft.MftRunList.empty());
}

TEST_F(NtfsScan, RecordsThatCannotBeVisitedCountAsDone) {
  // ntfs.img: $MFT is one run of 27 clusters at cluster 4, 108 records of 1 KiB.
  const auto whole = test::ReadWholeFile(test::FixturePath("ntfs.img"));
  ASSERT_FALSE(whole.empty());
  struct Case {
    const char* Name;
    std::size_t ImageBytes;  // the source is cut here
    RunList Runs;            // empty: $MFT's own
    std::uint32_t Records;   // recovery.Mft.MftRecordCount with these runs
    std::uint64_t LastDone;  // of the scan's last progress message
  };
  const std::vector<Case> cases = {
      {"intact", whole.size(), {}, 108, 107},
      {"sparse run after the data", whole.size(), {{27, 4}, {27, 0}}, 216, 216},
      {"sparse run before the data", whole.size(), {{27, 0}, {27, 4}}, 216, 214},
      {"run past the end of the source", whole.size(), {{27, 4}, {16, 16388}}, 172, 172},
      {"source cut inside $MFT", 4 * 4096 + 67 * 1024 + 512, {}, 108, 108},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    page_.Messages.clear();
    ASSERT_TRUE(test::OpenBytesAsDrive(
        recovery, {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.ImageBytes)},
        "NTFS"));
    if (!c.Runs.empty()) {
      recovery.Mft.MftRunList = c.Runs;
      recovery.Mft.MftRecordCount = c.Records;
    }
    ASSERT_EQ(recovery.Mft.MftRecordCount, c.Records);
    ASSERT_EQ(test::ScanPrepared(recovery, true, page_), 1u);
    ASSERT_FALSE(page_.Messages.empty());
    std::uint32_t shown = 0;
    for (const auto& m : page_.Messages) {
      EXPECT_EQ(m.LParam, c.Records);
      EXPECT_GE(ProgressPercent(m.WParam, m.LParam), shown);  // the bar never drops back
      shown = ProgressPercent(m.WParam, m.LParam);
    }
    EXPECT_EQ(page_.Messages.back().WParam, c.LastDone);
    CloseVolume(recovery);
  }
}

TEST_F(NtfsScan, StopEndsTheScanAfterTheChunkInHand) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("ntfs.img")));
  // The same $MFT as runs of one cluster (4 records): each run is a chunk of its own.
  RunList split;
  for (const DataRun& run : recovery.Mft.MftRunList) {
    for (std::uint32_t c = 0; c < run.ClusterCount; ++c) split.push_back({1, run.Lcn + c});
  }
  recovery.Mft.MftRunList = split;
  page_.OnMessage = [this](std::uint32_t, std::uint64_t record, std::uint64_t) {
    if (record >= 80) page_.WorkerActive = 0;
  };
  EXPECT_EQ(test::ScanPrepared(recovery, true, page_), 0u);
  // Records 80 to 83 share the chunk in hand; 84 and later are never looked at.
  EXPECT_NE(test::FindItem(recovery, "deleted_in_live/contiguous_text.txt"), nullptr);
  EXPECT_NE(test::FindItem(recovery, "deleted_in_live/frag_deleted.txt"), nullptr);
  EXPECT_EQ(test::FindItem(recovery, "deleted_folder"), nullptr);
  EXPECT_EQ(test::FindItem(recovery, "dates"), nullptr);
  EXPECT_EQ(page_.Messages.back().WParam, 83u);
  EXPECT_TRUE(recovery.Mft.MftRunList.empty());
}

TEST_F(NtfsScan, FileRecordWithOtherFlagsOnlyIsNotDeleted) {
  // small_resident.txt (record 78) given flags 0x0004 alone: not in use, yet not a plain
  // deleted record either, so only a scan of all entries takes it.
  auto image = test::ReadWholeFile(test::FixturePath("ntfs.img"));
  ASSERT_FALSE(image.empty());
  image[4 * 4096 + 78 * 1024 + 0x16] = 0x04;
  for (bool deletedOnly : {true, false}) {
    ASSERT_TRUE(test::OpenBytesAsDrive(recovery, image, "NTFS"));
    ASSERT_EQ(test::ScanPrepared(recovery, deletedOnly, page_), 1u);
    const RecoveredItem* item = test::FindItem(recovery, "deleted_in_live/small_resident.txt");
    if (deletedOnly) {
      EXPECT_EQ(item, nullptr);
    } else {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->Flags & kRecordStateFlags, 0x04);
    }
  }
}

TEST(NtfsCli, ListsDeletedAndAllEntries) {
  const std::string image = test::FixturePath("ntfs.img");
  ASSERT_FALSE(image.empty());
  const auto deleted = test::RunCli("list --json '" + image + "'");
  EXPECT_EQ(deleted.ExitCode, 0) << deleted.Err;
  EXPECT_NE(
      deleted.Out.find("\"path\": \"#64/orphan.txt\", \"name\": \"orphan.txt\", \"size\": 600, "
                       "\"folder\": false, \"deleted\": true, \"key\": 65, \"parentKey\": 64"),
      std::string::npos)
      << deleted.Out;
  EXPECT_EQ(deleted.Out.find("kept.txt"), std::string::npos);
  const auto all = test::RunCli("list --all '" + image + "'");
  EXPECT_EQ(all.ExitCode, 0) << all.Err;
  EXPECT_NE(all.Out.find("  kept.txt\t2000\tlive\t"), std::string::npos) << all.Out;
  EXPECT_NE(all.Out.find("  old_access.txt\t900\tdeleted\t\t2001-02-03\t"), std::string::npos);
}

}  // namespace
}  // namespace velmora
