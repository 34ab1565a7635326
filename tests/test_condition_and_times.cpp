// What a listing says beyond names and sizes, on images made by the real tools: each deleted
// file's condition, its modification time (listed, and carried by the saved copies and ZIP
// entries), recover --skip-overwritten, and names of NTFS records found in folder indexes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ntfs/index_names.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/file_time.h"
#include "volume/little_endian.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The tab-separated rows of an NTFS manifest with `fields` columns.
std::vector<std::vector<std::string>> ManifestRows(const std::string& name, std::size_t fields) {
  const std::string path = std::string(VELMORA_MANIFEST_DIR) + "/" + name + ".manifest";
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  if (!in) {
    ADD_FAILURE() << "missing manifest " << path;
    return rows;
  }
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> row;
    std::stringstream ss(line);
    for (std::string field; std::getline(ss, field, '\t');) row.push_back(field);
    if (row.size() == fields) rows.push_back(row);
  }
  if (rows.empty()) ADD_FAILURE() << path << " holds no line of " << fields << " columns";
  return rows;
}

// ntfs_extra.manifest: kind path size sha state condition record modified.
std::vector<std::vector<std::string>> NtfsExtraRows() { return ManifestRows("ntfs_extra", 8); }

// "2024-02-29 13:14:15.123456700 (UTC)" as istat prints it.
std::timespec IstatTime(const std::string& text) {
  std::tm tm{};
  long nanos = 0;
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%ld", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
              &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &nanos);
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return {::timegm(&tm), nanos};
}

// The value of word `key`= in a FAT manifest note.
std::string NoteWord(const std::string& note, const std::string& key) {
  std::istringstream words(note);
  for (std::string word; words >> word;) {
    if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
  }
  return {};
}

// Where the listing shows a FAT manifest path: a deleted 8.3 name lost its first letter.
std::string FatListedPath(const test::ManifestLine& line) {
  std::string path = line.Path.substr(1);
  if (line.State != "live") path[path.rfind('/') + 1] = 'X';
  return path;
}

std::timespec ModifiedOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

std::string ConditionText(ItemCondition c) {
  static const char* const kNames[] = {"unknown", "intact",   "partial", "overwritten",
                                       "live",    "conflict", "carved",  "unconfirmed"};
  return kNames[static_cast<int>(c)];
}

TEST(ItemCondition, FromTheFatAndTheBitmapOfImagesWithReusedClusters) {
  Recovery recovery;
  struct Case {
    std::string Image, Path, Condition;
  };
  std::vector<Case> cases;
  for (const auto& line : test::ReadManifest("fat16_condition")) {
    const std::string condition = NoteWord(line.Note, "condition");
    // An entry that is gone cannot be listed; live files only show in a scan of everything.
    if (line.Kind == "file" && line.Note.find("entry=gone") == std::string::npos &&
        condition != "live" && !condition.empty()) {
      cases.push_back({"fat16_condition.img", FatListedPath(line), condition});
    }
  }
  for (const auto& row : NtfsExtraRows()) {
    if (row[0] == "file" && row[4] == "deleted")
      cases.push_back({"ntfs_extra.img", row[1], row[5]});
  }
  ASSERT_EQ(cases.size(),
            6u);  // unknown, partial and overwritten on FAT; two intact and one overwritten on NTFS
  for (const bool deletedOnly : {true, false}) {
    std::string scanned;
    for (const Case& c : cases) {
      if (c.Image != scanned) {
        test::RecordingPage page;
        if (!deletedOnly && c.Image.rfind("fat", 0) == 0)
          continue;  // FAT: all entries is the lost-partition sweep
        ASSERT_EQ(test::ScanImage(recovery, test::FixturePath(c.Image), deletedOnly, page), 1u);
        scanned = c.Image;
      }
      const RecoveredItem* item = test::FindItem(recovery, c.Path);
      ASSERT_NE(item, nullptr) << c.Path;
      // As list --json words it: a run nothing confirms is "unknown".
      std::string got = ConditionText(item->Condition());
      if (got == "unconfirmed") got = "unknown";
      EXPECT_EQ(got, c.Condition) << c.Image << " " << c.Path;
    }
  }
  // Live files are "live", folders carry none.
  test::RecordingPage page;
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs_extra.img"), false, page), 1u);
  EXPECT_EQ(test::FindItem(recovery, "Keep/NEW.BIN")->Condition(), ItemCondition::Live);
  EXPECT_EQ(test::FindItem(recovery, "Keep")->Condition(), ItemCondition::Unknown);
}

TEST(ItemCondition, SkipOverwrittenLeavesOnlyThoseOut) {
  const std::string destination = test::MakeTempFolder();
  const test::CliResult run = test::RunCli("recover " + test::FixturePath("fat16_condition.img") +
                                           " --skip-overwritten --to '" + destination + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Err.find("1 overwritten file(s) left out."), std::string::npos) << run.Err;
  EXPECT_EQ(test::ListFolder(destination + "/Undelete0"),
            (std::vector<std::string>{"XEEP.TXT", "XRAG.BIN"}));
  fs::remove_all(destination);
}

// The condition every deleted file of the FAT images gets, against a plain cluster-by-cluster
// reading of the image's first FAT; once with the images whole, once with every third sector of
// the first FAT unreadable (the second copy stands in: nothing changes), and once with those
// sectors unreadable in both copies, where only the files whose entries lie there become
// "unknown".
TEST(ItemCondition, FatAgreesWithAReadingOfTheFirstFatClusterByCluster) {
  Recovery recovery;
  std::map<std::string, int> seen;
  std::size_t crossingWords = 0;
  for (const char* name :
       {"fat16.img", "fat32.img", "found.img", "fat16_condition.img", "fat32_runs.img"}) {
    for (const int damage : {0, 1, 2}) {
      const bool damaged = damage == 2;
      const std::vector<std::uint8_t> image = test::ReadWholeFile(test::FixturePath(name));
      ASSERT_FALSE(image.empty()) << name;
      auto device = std::make_unique<MemoryDevice>(image);
      MemoryDevice& source = *device;
      ASSERT_TRUE(OpenLogicalDriveAs(recovery, std::move(device), name, "FAT").Ok()) << name;
      const PartitionRecord p = recovery.VolumeContext.Partition;
      const bool fat32 = p.FileSystem == FS_FAT32;
      const std::uint64_t perSector = fat32 ? 128 : 256;
      const auto badSector = [&](std::uint64_t cluster) {
        return damaged && (cluster / perSector) % 3 == 1;
      };
      ASSERT_NE(p.Fat2StartSector, 0u) << name;
      for (std::uint64_t s = 1; damage != 0 && s < p.FatSectors; s += 3) {
        source.FailSectors(p.FatStartSector + s, 1);
        if (damaged) source.FailSectors(p.Fat2StartSector + s, 1);
      }
      const auto entry = [&](std::uint64_t cluster) -> std::uint32_t {
        const std::size_t at =
            static_cast<std::size_t>(p.FatStartSector * kSectorSize + cluster * (fat32 ? 4 : 2));
        return fat32 ? le32(image, at) & 0x0FFFFFFF : le16(image, at);
      };
      const std::uint64_t clusterBytes = std::uint64_t{p.SectorsPerCluster} * kSectorSize;

      test::RecordingPage page;
      ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u) << name;
      WalkTree(recovery.Tree.RootItem, [&](const RecoveredItem* item, int) {
        if (item->IsFolder() || item->IsInUse()) return true;
        std::string want = "intact";
        if (item->Size == 0) {
          want = "unknown";
        } else if (badSector(item->Key)) {
          want = "unknown";
        } else if (entry(item->Key) != 0) {
          want = "overwritten";
        } else {
          const std::uint64_t end = item->Key + (item->Size + clusterBytes - 1) / clusterBytes;
          if ((item->Key / 64) != ((end - 1) / 64)) ++crossingWords;
          for (std::uint64_t c = item->Key + 1; c < end; ++c) {
            if (c > p.FatEntryCount) {
              want = "partial";
              break;
            }
            if (badSector(c)) {
              want = "unknown";
              break;
            }
            if (entry(c) != 0) {
              want = "partial";
              break;
            }
          }
          // Free clusters after the first do not show the file lay in one piece.
          if (want == "intact" && end - item->Key > 1) want = "unconfirmed";
        }
        ++seen[want];
        // Another deleted file's claim on the same clusters (tested on its own) may make
        // either free answer "conflict".
        const std::string got = ConditionText(item->Condition());
        if (got == "conflict" && (want == "intact" || want == "unconfirmed")) return true;
        EXPECT_EQ(got, want) << name << (damaged ? " (damaged) " : " ") << ToUtf8(item->Name)
                             << " at " << item->Key;
        return true;
      });
    }
  }
  // Every answer came up, and runs over more than one word of the map were judged.
  for (const char* want : {"intact", "unconfirmed", "partial", "overwritten", "unknown"}) {
    EXPECT_GT(seen[want], 0) << want;
  }
  EXPECT_GT(crossingWords, 0u);
  CloseVolume(recovery);
}

TEST(ModifiedTime, ListedAndCarriedByTheCopiesFoldersAndZipEntries) {
  // NTFS: to the 100 ns, for files and for the folder placeholder "#68", which is saved too.
  const std::string destination = test::MakeTempFolder();
  const test::CliResult run = test::RunCli("recover " + test::FixturePath("ntfs_extra.img") +
                                           " --to '" + destination + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::size_t checked = 0;
  for (const auto& row : NtfsExtraRows()) {
    if (row[4] != "deleted") continue;
    const std::timespec want = IstatTime(row[7]);
    const std::timespec got = ModifiedOf(destination + "/Undelete0/" + row[1]);
    EXPECT_EQ(got.tv_sec, want.tv_sec) << row[1];
    EXPECT_EQ(got.tv_nsec, want.tv_nsec) << row[1];
    ++checked;
  }
  EXPECT_EQ(checked, 4u);
  fs::remove_all(destination);

  const test::CliResult list = test::RunCli("list --json " + test::FixturePath("ntfs_extra.img"));
  EXPECT_NE(list.Out.find("\"path\": \"OLD.BIN\", \"name\": \"OLD.BIN\""), std::string::npos);
  EXPECT_NE(
      list.Out.find("\"modified\": \"2024-02-29T13:14:15Z\", \"condition\": \"overwritten\"}"),
      std::string::npos)
      << list.Out.substr(0, 2000);

  // FAT: the manifest's time on the 2-second grid, in the folder and in a ZIP entry.
  const std::string zipped = test::MakeTempFolder();
  const test::CliResult zip = test::RunCli(
      "recover --all --zip " + test::FixturePath("fat16_condition.img") + " --to '" + zipped + "'");
  ASSERT_EQ(zip.ExitCode, 0) << zip.Err;
  const std::vector<std::string> archives = test::ListFolder(zipped);
  ASSERT_EQ(archives.size(), 1u);
  int error = 0;
  zip_t* archive = zip_open((zipped + "/" + archives[0]).c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  std::size_t entries = 0;
  for (const auto& line : test::ReadManifest("fat16_condition")) {
    const std::string modified = NoteWord(line.Note, "modified");
    if (line.Kind != "file" || line.Note.find("entry=gone") != std::string::npos) continue;
    zip_stat_t st;
    ASSERT_EQ(zip_stat(archive, ("Undelete0/" + FatListedPath(line)).c_str(), 0, &st), 0)
        << line.Path;
    std::tm tm{};
    ASSERT_TRUE(::strptime(modified.c_str(), "%Y-%m-%dT%H:%M:%SZ", &tm)) << modified;
    // ZIP keeps local DOS time: compare as the archive's reader shows it.
    std::tm entry{};
    ::localtime_r(&st.mtime, &entry);
    EXPECT_EQ(entry.tm_hour * 3600 + entry.tm_min * 60 + entry.tm_sec,
              tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec)
        << line.Path;
    EXPECT_EQ(entry.tm_mday, tm.tm_mday) << line.Path;
    ++entries;
  }
  EXPECT_EQ(entries, 5u);
  zip_discard(archive);
  fs::remove_all(zipped);

  const std::string plain = test::MakeTempFolder();
  ASSERT_EQ(test::RunCli("recover --all " + test::FixturePath("fat16_condition.img") + " --to '" +
                         plain + "'")
                .ExitCode,
            0);
  const std::timespec keep = ModifiedOf(plain + "/Undelete0/XEEP.TXT");
  EXPECT_EQ(keep.tv_sec, 1775038272);  // 2026-04-01T10:11:12Z: 10:11:13 on FAT's 2-second grid
  EXPECT_EQ(keep.tv_nsec, 0);
  EXPECT_EQ(ModifiedOf(plain + "/Undelete0/LATER").tv_sec, 1775038272);
  fs::remove_all(plain);
}

TEST(ModifiedTime, TextOfFileTimes) {
  struct Case {
    std::uint16_t Date, Time;
    const char* Iso;
  };
  const Case cases[] = {
      {0x5881, 0x5166, "2024-04-01T10:11:12Z"},  // seconds count in twos
      {0x0021, 0x0000, "1980-01-01T00:00:00Z"},
      {0xFF9F, 0xBF7D, "2107-12-31T23:59:58Z"},
      {0x0000, 0x1234, ""},  // no date
      {0x5881, 0xC000, ""},  // hour 24
  };
  for (const Case& c : cases) {
    char text[kIsoTimeTextLength];
    const std::uint64_t fileTime = DosDateTimeToFileTime(c.Date, c.Time);
    EXPECT_EQ(std::string(text, IsoFileTimeTo(fileTime, text)), c.Iso) << c.Date << " " << c.Time;
  }
  EXPECT_FALSE(FileTimeToTimespec(0));
  const auto epoch = FileTimeToTimespec(116'444'736'000'000'001ULL);
  ASSERT_TRUE(epoch);
  EXPECT_EQ(epoch->tv_sec, 0);
  EXPECT_EQ(epoch->tv_nsec, 100);
}

// An index node holding entries at `offsets`, each naming record `number`/`sequence` as `name`
// with change time `time`, in folder `parent`; the node header says entries start at 0x10.
struct Entry {
  std::size_t Offset;
  std::uint32_t Number;
  std::uint16_t Sequence;
  std::u16string Name;
  std::uint64_t Time;
  std::uint32_t Parent;
  std::uint8_t NameSpace = 1;
};

std::vector<std::uint8_t> IndexNode(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> node(4096, 0);
  auto put = [&](std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) node[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put(0x00, 0x10, 4);         // entries offset
  put(0x04, 0x10 + 0x60, 4);  // in use: the first entry only; the rest lies in the slack
  put(0x08, node.size(), 4);
  for (const Entry& e : entries) {
    const std::size_t keyLength = 0x42 + 2 * e.Name.size();
    put(e.Offset, e.Number | std::uint64_t{e.Sequence} << 48, 8);
    put(e.Offset + 8, (0x10 + keyLength + 7) / 8 * 8, 2);
    put(e.Offset + 10, keyLength, 2);
    const std::size_t key = e.Offset + 0x10;
    put(key, e.Parent | std::uint64_t{1} << 48, 8);
    put(key + 0x18, e.Time, 8);
    put(key + 0x40, e.Name.size(), 1);
    put(key + 0x41, e.NameSpace, 1);
    for (std::size_t i = 0; i < e.Name.size(); ++i) put(key + 0x42 + 2 * i, e.Name[i], 2);
  }
  return node;
}

TEST(IndexNames, NewestEntryWithAMatchingSequenceNamesTheRecord) {
  const std::vector<NamelessRecord> nameless = {
      {nullptr, 70, 3}, {nullptr, 71, 5}, {nullptr, 72, 2}};
  const std::vector<std::pair<std::uint32_t, std::size_t>> byNumber = {{70, 0}, {71, 1}, {72, 2}};
  const auto node = IndexNode({
      {0x10, 70, 2, u"Old name", 100, 40},       // in use, made before the record was freed
      {0x100, 70, 2, u"Newer name", 200, 41},    // in the slack, newer: wins
      {0x200, 70, 1, u"Older use", 900, 42},     // an earlier life of the record
      {0x300, 71, 5, u"ONE~1", 500, 43, 2},      // a DOS name ...
      {0x400, 71, 5, u"One long name", 10, 43},  // ... loses to the long one, older or not
      {0x500, 99, 1, u"Someone else", 10, 44},
  });
  std::vector<IndexName> names(nameless.size());
  CollectIndexNames(node, nameless, byNumber, names);
  EXPECT_TRUE(names[0].Found);
  EXPECT_EQ(names[0].Name, u"Newer name");
  EXPECT_EQ(names[0].ParentKey, 41u);
  EXPECT_EQ(names[1].Name, u"One long name");
  EXPECT_FALSE(names[2].Found);
  // A node cut short anywhere reads no further than its end.
  for (std::size_t size = 0; size < 0x600; size += 0x38) {
    std::vector<IndexName> cut(nameless.size());
    CollectIndexNames(std::span(node).first(size), nameless, byNumber, cut);
  }
}

TEST(IndexNames, NamelessFolderWithoutAnEntryIsShownByItsRecordNumber) {
  Recovery recovery;
  // ntfs-3g removed the deleted big folder's $FILE_NAME: its files stay together under "#68".
  test::RecordingPage page;
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs_extra.img"), true, page), 1u);
  const RecoveredItem* folder = test::FindItem(recovery, "#68");
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->IsFolder());
  EXPECT_EQ(folder->Parent, recovery.Tree.RootItem);
  std::size_t files = 0;
  for (const RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) files += !c->IsFolder();
  EXPECT_EQ(files, 600u);
  for (const auto& [path, item] : test::ItemsWithPaths(recovery))
    EXPECT_FALSE(item->Name.empty()) << path;
}

TEST(IndexNames, FolderLeftNamelessIsPlacedByTheCopyOfItsEntryInItsParentsSlack) {
  Recovery recovery;
  // ntfs-3g removed the folder's $FILE_NAME; only a stale copy of its entry in Reports' index
  // block still names it (fls places none of its files). Every file must be at its true path.
  const auto rows = ManifestRows("ntfs_names", 4);  // kind path size state
  ASSERT_EQ(rows.size(), 2003u);
  for (const bool deletedOnly : {true, false}) {
    test::RecordingPage page;
    ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs_names.img"), deletedOnly, page),
              1u);
    for (const auto& row : rows) {
      const RecoveredItem* item = test::FindItem(recovery, row[1]);
      ASSERT_NE(item, nullptr) << row[1];
      EXPECT_EQ(item->IsFolder(), row[0] == "dir") << row[1];
      EXPECT_EQ(std::to_string(item->Size), row[2]) << row[1];
      EXPECT_EQ(item->IsInUse(), row[3] == "live") << row[1];
    }
    const RecoveredItem* folder = test::FindItem(recovery, "Reports/Zz big folder");
    std::size_t files = 0;
    for (const RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) ++files;
    EXPECT_EQ(files, 2000u);
    for (const auto& [path, item] : test::ItemsWithPaths(recovery)) EXPECT_NE(path[0], '#') << path;
  }
}

}  // namespace
}  // namespace velmora
