// Saved scans: a tree written to a file and read back is the same tree, its source is found again
// by its identity and refused when it changed, and a damaged, newer or foreign file is refused
// with a message.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "output/item_content.h"
#include "save_test_support.h"
#include "saved_scan/item_record.h"
#include "saved_scan/scan_file.h"
#include "saved_scan/scan_source.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Every field of every item, and where it hangs, one line per item in depth-first order.
std::vector<std::string> TreeFields(const RecoveredTree& tree) {
  std::vector<std::string> lines;
  const auto describe = [&lines](const RecoveredItem& item, int depth) {
    std::string line = std::to_string(depth) + " ";
    AppendUtf8(line, item.Name);
    line += " size=" + std::to_string(item.Size) + " mod=" + std::to_string(item.ModifiedTime) +
            " key=" + std::to_string(item.Key) + " parent=" + std::to_string(item.ParentKey) +
            " stream=" + std::to_string(item.DataAttributeId) +
            " dates=" + std::to_string(item.CreationDate) + "/" + std::to_string(item.AccessDate) +
            " flags=" + std::to_string(item.Flags) + " tick=" + std::to_string(item.CheckMark) +
            " sectors=";
    for (const std::uint64_t sector : item.SectorList) line += std::to_string(sector) + ",";
    lines.push_back(line);
  };
  if (tree.RootItem) describe(*tree.RootItem, -1);
  WalkTree(tree.RootItem, [&](const RecoveredItem* item, int depth) {
    describe(*item, depth);
    if (item->Parent == nullptr) lines.push_back("no parent link");
    return true;
  });
  return lines;
}

// Ticks every third item, so the saved ticks are neither all nor none.
void TickSome(RecoveredTree& tree) {
  int n = 0;
  WalkTree(tree.RootItem, [&n](RecoveredItem* item, int) {
    item->CheckMark = (n++ % 3 == 0) ? 1 : 0;
    return true;
  });
  tree.RootItem->CheckMark = 1;
}

std::vector<std::uint8_t> ContentOf(const VolumeState& volume, const RecoveredItem& item) {
  test::MemorySink sink;
  EXPECT_TRUE(CopyItemContent(volume, item, sink));
  return sink.Bytes;
}

// A fixture copied into a folder of its own, scanned, and saved beside it.
struct SavedFixture {
  std::string Folder;
  std::string Image;
  std::string Scan;
  Recovery Scanned;
};

bool SaveFixture(SavedFixture& saved, const std::string& name, bool deletedOnly) {
  saved.Folder = test::MakeTempFolder();
  saved.Image = saved.Folder + "/" + name;
  saved.Scan = saved.Folder + "/scan" + kSavedScanExtension;
  fs::copy_file(test::FixturePath(name), saved.Image);
  test::RecordingPage page;
  // The carving cards are scanned with the search of free space: their carved files are saved.
  if (name.starts_with("carve_")) {
    if (!test::OpenImageAsDrive(saved.Scanned, saved.Image)) return false;
    page.WorkerActive = 1;
    if (ScanJob(saved.Scanned, deletedOnly ? 1 : 0, page, true) != 1) return false;
    page.WorkerActive = 0;
  } else if (test::ScanImage(saved.Scanned, saved.Image, deletedOnly, page) != 1) {
    return false;
  }
  TickSome(saved.Scanned.Tree);
  SavedScanInfo info;
  if (!DescribeScan(saved.Scanned, info)) return false;
  info.DeletedOnly = deletedOnly;
  info.ProgramVersion = "test";
  const TableText failure = WriteSavedScan(saved.Scan, saved.Scanned.Tree, info);
  EXPECT_TRUE(failure.empty()) << failure.English();
  return failure.empty();
}

class SavedScanRoundTrip : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

// Every file system's items, with the fields their content readers use, come back as they were;
// so do the ticks, the geometry and the content read through them.
TEST_P(SavedScanRoundTrip, SameTreeTicksGeometryAndContent) {
  const auto [name, deletedOnly] = GetParam();
  SavedFixture saved;
  ASSERT_TRUE(SaveFixture(saved, name, deletedOnly));

  Recovery reopened;
  SavedScanInfo info;
  ReopenedSource source;
  const TableText failure = OpenSavedScan(reopened, saved.Scan, info, source);
  ASSERT_TRUE(failure.empty()) << failure.English();
  EXPECT_EQ(source.Match, SourceMatch::Same);
  EXPECT_TRUE(reopened.ContentUnavailable.empty()) << reopened.ContentUnavailable.English();
  EXPECT_TRUE(reopened.KeepTicks);
  EXPECT_EQ(TreeFields(reopened.Tree), TreeFields(saved.Scanned.Tree));
  EXPECT_EQ(info.ItemCount, TreeFields(saved.Scanned.Tree).size());
  EXPECT_EQ(info.DeletedOnly, deletedOnly);
  EXPECT_EQ(info.ProgramVersion, "test");
  EXPECT_EQ(reopened.VolumeContext.Partition, saved.Scanned.VolumeContext.Partition);
  EXPECT_EQ(reopened.VolumeContext.DevicePath, saved.Scanned.VolumeContext.DevicePath);
  EXPECT_EQ(info.Source.Path, fs::path(saved.Image).lexically_normal().string());

  // Item by item in the same order: the content of each file is the same bytes.
  std::vector<const RecoveredItem*> before, after;
  WalkTree(saved.Scanned.Tree.RootItem, [&before](const RecoveredItem* item, int) {
    if (!item->IsFolder()) before.push_back(item);
    return true;
  });
  WalkTree(reopened.Tree.RootItem, [&after](const RecoveredItem* item, int) {
    if (!item->IsFolder()) after.push_back(item);
    return true;
  });
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(ContentOf(reopened.VolumeContext, *after[i]),
              ContentOf(saved.Scanned.VolumeContext, *before[i]))
        << i;
  }
  fs::remove_all(saved.Folder);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SavedScanRoundTrip,
    ::testing::Values(std::pair{"fat12.img", true}, std::pair{"fat16.img", true},
                      std::pair{"fat32.img", false}, std::pair{"ntfs.img", true},
                      std::pair{"ntfs_extra.img", false}, std::pair{"ntfs_compressed.img", true},
                      std::pair{"exfat.img", true}, std::pair{"exfat_4k.img", false},
                      std::pair{"carve_fat.img", true}, std::pair{"carve_exfat.img", true}),
    [](const auto& param) {
      std::string name = std::string(param.param.first) + (param.param.second ? "" : "_all");
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// A source moved away is not read; pointed to, or found beside the saved scan, it is.
TEST(SavedScanSource, MovedSourceIsFoundByItsIdentity) {
  SavedFixture saved;
  ASSERT_TRUE(SaveFixture(saved, "fat16.img", true));
  const std::string elsewhere = test::MakeTempFolder() + "/renamed.img";
  fs::rename(saved.Image, elsewhere);

  Recovery reopened;
  SavedScanInfo info;
  ReopenedSource source;
  ASSERT_TRUE(OpenSavedScan(reopened, saved.Scan, info, source).empty());
  EXPECT_EQ(source.Match, SourceMatch::Missing);
  EXPECT_EQ(reopened.VolumeContext.DeviceHandle, nullptr);
  EXPECT_NE(reopened.ContentUnavailable.English().find("is not at " + saved.Image),
            std::string::npos)
      << reopened.ContentUnavailable.English();
  // The tree is there to browse all the same.
  EXPECT_EQ(TreeFields(reopened.Tree), TreeFields(saved.Scanned.Tree));

  EXPECT_EQ(ReopenSavedSource(reopened, info, saved.Scan, elsewhere).Match, SourceMatch::Same);
  EXPECT_TRUE(reopened.ContentUnavailable.empty());
  EXPECT_EQ(reopened.VolumeContext.Partition, saved.Scanned.VolumeContext.Partition);

  // Moved together with its scan under its own name: found without being pointed to.
  const std::string together = test::MakeTempFolder();
  fs::rename(elsewhere, together + "/fat16.img");
  fs::copy_file(saved.Scan, together + "/moved" + kSavedScanExtension);
  Recovery again;
  ASSERT_TRUE(
      OpenSavedScan(again, together + "/moved" + kSavedScanExtension, info, source).empty());
  EXPECT_EQ(source.Match, SourceMatch::Same);
  EXPECT_EQ(source.Path, together + "/fat16.img");
}

// A source that changed where the identity looks (its partition table or boot region, its
// size), or another source, is refused for content.
TEST(SavedScanSource, ChangedSourceIsRefusedForContent) {
  struct Change {
    const char* what;
    std::uint64_t offset;  // a byte flipped there; ~0: one sector appended instead
  };
  const Change changes[] = {{"boot sector", 3}, {"first sectors", 40 * 512}, {"size", ~0ULL}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    SavedFixture saved;
    ASSERT_TRUE(SaveFixture(saved, "fat32.img", true));
    {
      std::fstream image(saved.Image, std::ios::in | std::ios::out | std::ios::binary);
      if (change.offset == ~0ULL) {
        image.seekp(0, std::ios::end);
        image.write(std::string(512, '\0').data(), 512);
      } else {
        image.seekg(static_cast<std::streamoff>(change.offset));
        const char byte = static_cast<char>(image.get() ^ 0x5A);
        image.seekp(static_cast<std::streamoff>(change.offset));
        image.put(byte);
      }
    }
    Recovery reopened;
    SavedScanInfo info;
    ReopenedSource source;
    ASSERT_TRUE(OpenSavedScan(reopened, saved.Scan, info, source).empty());
    EXPECT_EQ(source.Match, SourceMatch::Different);
    EXPECT_EQ(reopened.VolumeContext.DeviceHandle, nullptr);
    EXPECT_NE(reopened.ContentUnavailable.English().find("is not the source this scan"),
              std::string::npos)
        << reopened.ContentUnavailable.English();
  }
  // Another volume altogether, pointed to by the user.
  SavedFixture saved;
  ASSERT_TRUE(SaveFixture(saved, "fat16.img", true));
  Recovery reopened;
  SavedScanInfo info;
  ReopenedSource source;
  ASSERT_TRUE(
      OpenSavedScan(reopened, saved.Scan, info, source, test::FixturePath("fat32.img")).empty());
  EXPECT_EQ(source.Match, SourceMatch::Different);
}

// Runs `sql` on the saved scan at `path`.
void Alter(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// An item of a saved scan with its own copies of the name and the sectors.
struct EditedItem {
  ItemRecord Record;
  std::vector<std::uint8_t> Name, Sectors;
};

// Rewrites the items of the saved scan at `path` after `edit` (all in one block), with `extra`
// bytes after them.
void EditItems(const std::string& path, const std::function<void(std::vector<EditedItem>&)>& edit,
               std::size_t extra = 0) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::vector<EditedItem> items;
  sqlite3_stmt* rows = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT items, item_count FROM item_block ORDER BY id", -1,
                               &rows, nullptr),
            SQLITE_OK);
  while (sqlite3_step(rows) == SQLITE_ROW) {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(rows, 0));
    const std::span<const std::uint8_t> bytes(
        data, static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
    std::size_t at = 0;
    for (int k = 0; k < sqlite3_column_int(rows, 1); ++k) {
      const auto record = ReadItemRecord(bytes, at);
      ASSERT_TRUE(record.has_value());
      EditedItem item{*record,
                      {record->Name.begin(), record->Name.end()},
                      {record->Sectors.begin(), record->Sectors.end()}};
      items.push_back(std::move(item));
    }
  }
  sqlite3_finalize(rows);
  edit(items);
  std::vector<std::uint8_t> block;
  for (EditedItem& item : items) {
    item.Record.Name = item.Name;
    item.Record.Sectors = item.Sectors;
    AppendItemRecord(block, item.Record);
  }
  block.resize(block.size() + extra, 0);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_exec(db, "DELETE FROM item_block", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "INSERT INTO item_block VALUES(0, 0, ?1, ?2)", -1, &insert, nullptr),
      SQLITE_OK);
  sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(items.size()));
  sqlite3_bind_blob(insert, 2, block.data(), static_cast<int>(block.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// A damaged, cut, newer or foreign file gives its message and an empty tree, never a broken one.
TEST(SavedScanFile, DamagedNewerAndForeignFilesAreRefusedWithAMessage) {
  using Items = std::vector<EditedItem>;
  struct Case {
    const char* what;
    std::string expected;  // in the message
    std::string sql;       // run on a good saved scan
    std::function<void(Items&)> edit = {};
    std::size_t extra = 0;  // bytes after the items
    int cutTo = -1;         // the file cut to this many bytes
    bool random = false;    // the file replaced by random bytes
  };
  const std::vector<Case> cases = {
      {"newer format", "saved by a newer version", "PRAGMA user_version=2"},
      {"another application's database", "is not a saved scan", "PRAGMA application_id=1"},
      {"random bytes", "is not a saved scan", "", {}, 0, -1, true},
      {"cut short", "damaged or incomplete", "", {}, 0, 70000},
      {"parent after its child", "names a parent that does not come before it", "",
       [](Items& items) { items[2].Record.Parent = static_cast<std::uint32_t>(items.size() - 1); }},
      {"parent missing", "names a parent", "",
       [](Items& items) { items[3].Record.Parent = 100000; }},
      {"loop of parents", "names a parent", "", [](Items& items) { items[4].Record.Parent = 4; }},
      {"root with a parent", "has a parent", "", [](Items& items) { items[0].Record.Parent = 0; }},
      {"second root", "has no parent", "",
       [](Items& items) { items[1].Record.Parent = kRootParent; }},
      {"name too long", "too long", "", [](Items& items) { items[1].Name.assign(4000, 'a'); }},
      {"flag out of range", "out of its range", "",
       [](Items& items) { items[1].Record.Flags = 0xF0; }},
      {"tick out of range", "out of its range", "",
       [](Items& items) { items[1].Record.Ticked = 2; }},
      {"item gone", "recorded", "", [](Items& items) { items.pop_back(); }},
      {"bytes after the items", "holds more than its items", "", [](Items&) {}, 3},
      {"record cut", "is cut short",
       "UPDATE item_block SET items=substr(items, 1, length(items)-3)"},
      {"block out of order", "out of order", "UPDATE item_block SET first_item=5"},
      {"block of no items", "holds 0 items", "UPDATE item_block SET item_count=0"},
      {"items not bytes", "holds no items", "UPDATE item_block SET items='abc'"},
      {"digest damaged", "digest",
       "UPDATE scan SET value='xyz' WHERE name='source.boot_sector_sha256'"},
      {"property missing", "partition.StartSector",
       "DELETE FROM scan WHERE name='partition.StartSector'"},
      {"table missing", "damaged or incomplete", "DROP TABLE item_block"},
  };
  SavedFixture saved;
  ASSERT_TRUE(SaveFixture(saved, "fat16.img", true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = saved.Folder + "/case" + kSavedScanExtension;
    fs::copy_file(saved.Scan, path, fs::copy_options::overwrite_existing);
    if (!c.sql.empty()) Alter(path, c.sql);
    if (c.edit) EditItems(path, c.edit, c.extra);
    if (c.cutTo >= 0) fs::resize_file(path, static_cast<std::uintmax_t>(c.cutTo));
    if (c.random) {
      std::mt19937 random(7);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      for (int i = 0; i < 65536; ++i) out.put(static_cast<char>(random()));
    }
    RecoveredTree tree;
    SavedScanInfo info;
    const TableText failure = ReadSavedScan(path, tree, info);
    EXPECT_NE(failure.English().find(c.expected), std::string::npos) << failure.English();
    EXPECT_NE(failure.English().find(path), std::string::npos) << failure.English();
    EXPECT_EQ(tree.RootItem, nullptr);
  }
  // The edit itself keeps a good file good.
  const std::string path = saved.Folder + "/unchanged" + kSavedScanExtension;
  fs::copy_file(saved.Scan, path);
  EditItems(path, [](Items&) {});
  RecoveredTree tree;
  SavedScanInfo info;
  EXPECT_TRUE(ReadSavedScan(path, tree, info).empty());
  EXPECT_EQ(TreeFields(tree), TreeFields(saved.Scanned.Tree));
  EXPECT_NE(ReadSavedScan(saved.Folder + "/none", tree, info).English().find("could not be opened"),
            std::string::npos);
  EXPECT_NE(ReadSavedScan(saved.Folder, tree, info).English().find("is not a saved scan"),
            std::string::npos);
}

// A save that fails leaves no file and keeps the scan saved there before.
TEST(SavedScanFile, FailedSaveKeepsThePreviousFile) {
  SavedFixture saved;
  ASSERT_TRUE(SaveFixture(saved, "fat16.img", true));
  const auto size = fs::file_size(saved.Scan);
  SavedScanInfo info;
  const TableText failure = WriteSavedScan(saved.Folder + "/no/such/folder/x" + kSavedScanExtension,
                                           saved.Scanned.Tree, info);
  EXPECT_NE(failure.English().find("could not be saved"), std::string::npos) << failure.English();
  EXPECT_EQ(fs::file_size(saved.Scan), size);
  // Written again over itself: the new file replaces the old whole.
  ASSERT_TRUE(DescribeScan(saved.Scanned, info));
  EXPECT_TRUE(WriteSavedScan(saved.Scan, saved.Scanned.Tree, info).empty());
  EXPECT_FALSE(fs::exists(saved.Scan + ".partial"));
  RecoveredTree tree;
  EXPECT_TRUE(ReadSavedScan(saved.Scan, tree, info).empty());
}

// ---- The command line ----

// list, cat and recover from a saved scan give what they give from the source, and say why
// when the source is missing or another.
TEST(CliSavedScan, ListCatAndRecoverFromASavedScan) {
  const std::string folder = test::MakeTempFolder();
  const std::string image = folder + "/ntfs.img";
  const std::string scan = folder + "/ntfs" + kSavedScanExtension;
  fs::copy_file(test::FixturePath("ntfs.img"), image);

  const test::CliResult saving = test::RunCli("list --save-scan " + scan + " " + image);
  ASSERT_EQ(saving.ExitCode, 0) << saving.Err;
  EXPECT_NE(saving.Err.find("The scan was saved to " + scan), std::string::npos) << saving.Err;
  for (const std::string format : {"", "--json ", "--json --check-content "}) {
    SCOPED_TRACE(format);
    const test::CliResult scanned = test::RunCli("list " + format + image);
    const test::CliResult reopened = test::RunCli("list " + format + "--from-scan " + scan);
    EXPECT_EQ(reopened.ExitCode, 0) << reopened.Err;
    EXPECT_EQ(reopened.Out, scanned.Out);
    EXPECT_EQ(reopened.Err, scanned.Err);
  }
  const std::string file = "deleted_in_live/frag_deleted.txt";
  const test::CliResult cat = test::RunCli("cat --from-scan " + scan + " " + file);
  EXPECT_EQ(cat.ExitCode, 0) << cat.Err;
  EXPECT_EQ(cat.Out, test::RunCli("cat " + image + " " + file).Out);

  const std::string fromSource = folder + "/a", fromScan = folder + "/b";
  fs::create_directories(fromSource);
  fs::create_directories(fromScan);
  ASSERT_EQ(test::RunCli("recover " + image + " --to " + fromSource).ExitCode, 0);
  const test::CliResult recovered =
      test::RunCli("recover --from-scan " + scan + " --to " + fromScan);
  ASSERT_EQ(recovered.ExitCode, 0) << recovered.Err;
  const auto listed = test::ListFolder(fromSource);
  ASSERT_EQ(test::ListFolder(fromScan), listed);
  for (const std::string& path : listed) {
    if (path.back() == '/') continue;
    EXPECT_EQ(test::ReadWholeFile(fromScan + "/" + path),
              test::ReadWholeFile(fromSource + "/" + path))
        << path;
  }

  // The files carve finds by their content are kept too, and recovered from the saved scan as
  // carve saved them.
  const std::string carved = folder + "/carved" + kSavedScanExtension;
  const std::string carvedTo = folder + "/c", carvedFromScan = folder + "/d";
  fs::create_directories(carvedTo);
  fs::create_directories(carvedFromScan);
  const test::CliResult carving = test::RunCli("carve --save-scan " + carved + " --to " + carvedTo +
                                               " " + test::FixturePath("carve_fat.img"));
  ASSERT_EQ(carving.ExitCode, 0) << carving.Err;
  EXPECT_NE(carving.Err.find("The scan was saved to " + carved), std::string::npos) << carving.Err;
  ASSERT_EQ(test::RunCli("recover --from-scan " + carved + " --select 'Carved files' --to " +
                         carvedFromScan)
                .ExitCode,
            0);
  const auto carvedFiles = test::ListFolder(carvedTo);
  EXPECT_GT(carvedFiles.size(), 2u);
  ASSERT_EQ(test::ListFolder(carvedFromScan), carvedFiles);
  for (const std::string& path : carvedFiles) {
    if (path.back() == '/') continue;
    EXPECT_EQ(test::ReadWholeFile(carvedFromScan + "/" + path),
              test::ReadWholeFile(carvedTo + "/" + path))
        << path;
  }
  RecoveredTree carvedTree;
  SavedScanInfo carvedInfo;
  ASSERT_TRUE(ReadSavedScan(carved, carvedTree, carvedInfo).empty());
  EXPECT_TRUE(carvedInfo.Carved);

  // Moved: listed with a note, read only once SOURCE says where it is now.
  const std::string moved = folder + "/elsewhere.img";
  fs::rename(image, moved);
  const test::CliResult listedAway = test::RunCli("list --from-scan " + scan);
  EXPECT_EQ(listedAway.ExitCode, 0);
  EXPECT_NE(listedAway.Err.find("is not at " + image), std::string::npos) << listedAway.Err;
  const test::CliResult catAway = test::RunCli("cat --from-scan " + scan + " " + file);
  EXPECT_EQ(catAway.ExitCode, 1);
  EXPECT_EQ(catAway.Out, "");
  EXPECT_NE(catAway.Err.find("Give the source's path as SOURCE"), std::string::npos) << catAway.Err;
  EXPECT_EQ(test::RunCli("cat --from-scan " + scan + " " + moved + " " + file).Out, cat.Out);
  // Another source given as SOURCE.
  const test::CliResult other =
      test::RunCli("cat --from-scan " + scan + " " + test::FixturePath("ntfs_4k.img") + " " + file);
  EXPECT_EQ(other.ExitCode, 1);
  EXPECT_NE(other.Err.find("is not the source this scan was made from"), std::string::npos)
      << other.Err;
  // A scan that is no saved scan, and options that do not go with one.
  const test::CliResult foreign = test::RunCli("list --from-scan " + moved);
  EXPECT_EQ(foreign.ExitCode, 1);
  EXPECT_NE(foreign.Err.find("is not a saved scan"), std::string::npos) << foreign.Err;
  EXPECT_EQ(test::RunCli("list --all --from-scan " + scan).ExitCode, 2);
  fs::remove_all(folder);
}

// A scan made through a ddrescue map is read through it again: the same files come out
// incomplete, with the same bytes.
TEST(CliSavedScan, TheScansMapIsReadAgain) {
  const std::string folder = test::MakeTempFolder();
  const std::string image = test::FixturePath("rescued_ntfs.img");
  const std::string map = std::string(VELMORA_MANIFEST_DIR) + "/rescued_ntfs.map";
  const std::string scan = folder + "/rescued" + kSavedScanExtension;
  ASSERT_EQ(test::RunCli("list --map " + map + " --save-scan " + scan + " " + image).ExitCode, 0);
  RecoveredTree tree;
  SavedScanInfo info;
  ASSERT_TRUE(ReadSavedScan(scan, tree, info).empty());
  EXPECT_EQ(info.MapPath, fs::path(map).lexically_normal().string());

  const std::string direct = folder + "/a", saved = folder + "/b";
  fs::create_directories(direct);
  fs::create_directories(saved);
  const test::CliResult fromImage =
      test::RunCli("recover --map " + map + " " + image + " --to " + direct);
  const test::CliResult fromScan = test::RunCli("recover --from-scan " + scan + " --to " + saved);
  EXPECT_EQ(fromImage.ExitCode, 3) << fromImage.Err;
  EXPECT_EQ(fromScan.ExitCode, 3) << fromScan.Err;
  const auto listed = test::ListFolder(direct);
  ASSERT_EQ(test::ListFolder(saved), listed);
  for (const std::string& path : listed) {
    if (path.back() == '/') continue;
    EXPECT_EQ(test::ReadWholeFile(saved + "/" + path), test::ReadWholeFile(direct + "/" + path))
        << path;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora
