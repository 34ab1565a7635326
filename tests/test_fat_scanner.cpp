// The FAT scanner: exact entry rules on hand-built directory buffers, and both scan modes on
// images made by mkfs.vfat and mtools.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fat/fat_scanner.h"
#include "output/item_content.h"
#include "save_test_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/recovered_item.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

using test::FindItem;
using test::ListPaths;

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// --- Hand-built directory buffers ----------------------------------------------------------

using Entry = std::array<std::uint8_t, 32>;

// Builds a short directory entry in the FAT layout: attributes at 0x0B, case byte at 0x0C,
// creation date at 0x10, access date at 0x12, the cluster in two halves, size at 0x1C. Both dates
// get the same value; the times and the write date stay zero. name11 is the stored form, eight
// name bytes and three extension bytes padded with spaces and without a dot. The parameter is
// really a pointer, so the compiler does not check that the literal is long enough.
Entry ShortEntry(const char name11[12], std::uint8_t attributes, std::uint32_t cluster,
                 std::uint32_t size, std::uint8_t caseByte = 0, std::uint16_t date = 0x5C25) {
  Entry e{};
  // Copies 11 bytes and leaves the literal's terminator behind; a shorter literal would be read
  // past its end.
  std::memcpy(e.data(), name11, 11);
  e[0x0B] = attributes;
  e[0x0C] = caseByte;
  e[0x10] = date & 0xFF, e[0x11] = date >> 8;
  e[0x12] = date & 0xFF, e[0x13] = date >> 8;
  // The high half of the cluster goes to 0x14 and the low half to 0x1A, both little-endian:
  // cluster 0x00012345 is stored as 01 00 at 0x14 and 45 23 at 0x1A.
  e[0x14] = (cluster >> 16) & 0xFF, e[0x15] = cluster >> 24;
  e[0x1A] = cluster & 0xFF, e[0x1B] = (cluster >> 8) & 0xFF;
  // Little-endian again: size 4873 is 0x1309 and is stored as 09 13 00 00.
  for (int i = 0; i < 4; ++i) e[0x1C + i] = static_cast<std::uint8_t>(size >> (8 * i));
  return e;
}

// The long-name entry holding characters [13 * (n - 1), 13 * n) of `name`.
Entry LongEntry(const std::u16string& name, int n, std::uint8_t sequence) {
  // The 13 UTF-16 units lie in runs of 5, 6 and 2. The gaps are the attribute, type and checksum
  // bytes at 11 to 13 and the cluster field at 26. The checksum is left at 0, not computed from
  // the short name, so the long-name tests depend on the scanner accepting that.
  static constexpr std::array<int, 13> kOffsets = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  Entry e{};
  e[0] = sequence;
  e[0x0B] = 0x0F;
  for (int i = 0; i < 13; ++i) {
    // n counts from 1, so entry 2 starts at character 13.
    const std::size_t at = static_cast<std::size_t>(13 * (n - 1) + i);
    // One zero unit ends the name and 0xFFFF fills the rest. For a 27-character name, entry 3
    // holds the last character, the terminator at position 27 and eleven fillers. A name that
    // exactly fills its entries gets no terminator.
    const char16_t c = at < name.size() ? name[at] : (at == name.size() ? u'\0' : u'\xFFFF');
    e[kOffsets[i]] = c & 0xFF;
    e[kOffsets[i] + 1] = c >> 8;
  }
  return e;
}

// Lays the entries out back to back and leaves the rest zero, which FAT reads as the end of the
// directory. The entries must fit, as nothing checks 32 * entries.size() against bytes. Sixteen
// entries fill the default 512 bytes and leave no end mark.
std::vector<std::uint8_t> Buffer(const std::vector<Entry>& entries, std::size_t bytes = 512) {
  std::vector<std::uint8_t> out(bytes, 0);
  for (std::size_t i = 0; i < entries.size(); ++i)
    std::copy(entries[i].begin(), entries[i].end(), out.begin() + 32 * i);
  return out;
}

// Feeds hand-made buffers straight to ParseDirectoryBuffer, with just the partition fields set
// below and a tree that holds a root. No image is opened, so these tests cover entry rules and not
// cluster reading.
class DirectoryBuffer : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override {
    // Tests with a table or a loop call SetUp again for a fresh tree, so what the previous round
    // left must go first. An emplace on a standard map would keep an old root under key 2.
    CloseVolume(recovery);
    PartitionRecord& p = recovery.VolumeContext.Partition;
    p.FileSystem = FS_FAT32;
    p.FatKind = 2;
    // The cluster beyond the FAT in the rejection table, 1001, is chosen against this count.
    p.FatEntryCount = 1000;
    p.SectorsPerCluster = 1;
    recovery.Tree.RootItem = recovery.Tree.NewItem();
    recovery.Tree.SetName(*recovery.Tree.RootItem, u".");
    recovery.Tree.RootItem->Flags = InUse | Folder;
    // The root is its own parent and goes by cluster 2, the first cluster of the root directory
    // here. It is registered in FolderIndex as well, as the walk test further down does with its
    // own root.
    recovery.Tree.RootItem->Key = recovery.Tree.RootItem->ParentKey = 2;
    recovery.Tree.FolderIndex.emplace(2, recovery.Tree.RootItem);
  }
  // Parses the buffers in order as consecutive pieces of one directory and returns the paths of
  // the whole tree, not just of the given folder. Without a folder the entries go to the root.
  // lastResult receives the result of the last buffer parsed.
  std::vector<std::string> Parse(const std::vector<std::vector<std::uint8_t>>& buffers,
                                 bool deletedOnly, RecoveredItem* folder = nullptr,
                                 int* lastResult = nullptr) {
    // Lives outside the loop because the scanner is made anew for each buffer: a long name begun
    // in one buffer reaches its short entry in the next through this string.
    std::u16string longName;
    int result = 0;
    for (const auto& b : buffers) {
      result = FatScanner(recovery.VolumeContext, recovery.Tree)
                   .ParseDirectoryBuffer(b, folder ? folder : recovery.Tree.RootItem, longName,
                                         deletedOnly);
      // Result 1 means that the directory ends here, so later buffers are not parsed.
      if (result == 1) break;
    }
    if (lastResult) *lastResult = result;
    return ListPaths(recovery);
  }
};

// Deletion overwrites the first byte of an entry with 0xE5. In a short entry that byte was the
// first letter, which is lost and shown as X. In a long-name entry it was the sequence number, so
// the letters survive and the name is assembled from the entries' order alone.
TEST_F(DirectoryBuffer, DeletedShortNameGetsAnXAndLongNamesStayWhole) {
  const std::u16string longName = u"Quarterly report.doc";
  // No split literal is needed here, as U is no hex digit. In the literal below, the E after \xE5
  // would be taken into the escape.
  Entry shortOfLong = ShortEntry("\xE5UARTE~1DOC", 0x20, 20, 100);
  const auto paths = Parse({Buffer({ShortEntry("\xE5"
                                               "EPORT  DOC",
                                               0x20, 10, 100),
                                    LongEntry(longName, 2, 0xE5), LongEntry(longName, 1, 0xE5),
                                    shortOfLong, ShortEntry("LIVE    TXT", 0x20, 30, 5)})},
                           true);
  // LIVE.TXT is left out by the deleted-only mode. The comparison covers the order too: the later
  // entry comes first.
  EXPECT_EQ(paths, (std::vector<std::string>{"Quarterly report.doc", "XEPORT.DOC"}));
}

TEST_F(DirectoryBuffer, LongNameAcrossABufferBoundaryIsAssembledWhole) {
  const std::u16string name = u"Twenty-seven characters.txt";  // three long-name entries
  ASSERT_EQ(name.size(), 27u);
  for (const bool deleted : {false, true}) {
    // The second round needs a tree without the file that the first round added.
    SetUp();
    // The live sequence bytes are 3, 2 and 1, with 0x40 added to the highest to mark the start of
    // the set. After deletion the three are alike.
    const std::uint8_t s3 = deleted ? 0xE5 : 0x43, s2 = deleted ? 0xE5 : 0x02,
                       s1 = deleted ? 0xE5 : 0x01;
    // Fourteen fillers and two long-name entries make 16 * 32 = 512 bytes. The buffer is exactly
    // full, so no zero entry ends the directory before the second buffer.
    std::vector<Entry> first(14, ShortEntry("FILLER  TXT", 0x20, 40, 1));
    first.push_back(LongEntry(name, 3, s3));
    first.push_back(LongEntry(name, 2, s2));
    const auto b1 = Buffer(first);
    const auto b2 = Buffer({LongEntry(name, 1, s1),
                            ShortEntry(deleted ? "\xE5WENTY~1TXT" : "TWENTY~1TXT", 0x20, 50, 9)});
    const auto paths = Parse({b1, b2}, false);
    // Looks for the one path instead of comparing the whole list, because the fillers are listed
    // too.
    EXPECT_TRUE(Contains(paths, "Twenty-seven characters.txt")) << deleted;
  }
}

// The 13th character is the space after "Documents", the last unit of the first long-name entry.
// Trimming the pieces before joining them would give "My Documentsand more".
TEST_F(DirectoryBuffer, ThirteenthCharacterSpaceIsKept) {
  const std::u16string name = u"My Documents and more";
  const auto paths = Parse({Buffer({LongEntry(name, 2, 0x42), LongEntry(name, 1, 0x01),
                                    ShortEntry("MYDOCU~1   ", 0x20, 10, 4)})},
                           false);
  EXPECT_EQ(paths, (std::vector<std::string>{"My Documents and more"}));
}

// Tells two kinds of unwanted entry apart: those that end the directory, so that nothing after
// them is read, and those that are skipped while reading goes on. The valid AFTER.TXT placed
// behind the entry under test shows which happened.
TEST_F(DirectoryBuffer, EndOfDirectoryAndRejectedEntries) {
  struct Case {
    const char* what;
    Entry entry;
    bool ends;
  };
  // Implausible first bytes and attribute values end the directory. Entries that look sound but
  // have an unusable cluster, zero attributes or an unexpected case byte are just passed over.
  const std::vector<Case> cases = {
      {"first byte 0x05",
       ShortEntry("\x05"
                  "ILE    TXT",
                  0x20, 10, 1),
       true},
      {"attributes 0x3F", ShortEntry("FILE    TXT", 0x3F, 10, 1), true},
      {"attributes 0x18", ShortEntry("FILE    TXT", 0x18, 10, 1), true},
      {"first byte '?'", ShortEntry("?ILE    TXT", 0x20, 10, 1), true},
      {"first byte 0xFF", ShortEntry("\xFFILE    TXT", 0x20, 10, 1), true},
      {"cluster 0 (empty file)", ShortEntry("EMPTY   TXT", 0x20, 0, 0), false},
      {"cluster 2 on FAT32 (the root's)", ShortEntry("ROOTY   TXT", 0x20, 2, 5), false},
      {"cluster beyond the FAT", ShortEntry("FAR     TXT", 0x20, 1001, 5), false},
      {"attributes 0", ShortEntry("NOATTR  TXT", 0x00, 10, 5), false},
      {"case byte 0x01", ShortEntry("CASE    TXT", 0x20, 10, 5, 0x01), false},
      {"dot entry with a case byte", ShortEntry(".          ", 0x10, 2, 0, 0x08), false},
      {"dotdot entry with a case byte", ShortEntry("..         ", 0x10, 0, 0, 0x18), false},
  };
  for (const auto& c : cases) {
    SetUp();
    const auto paths = Parse({Buffer({c.entry, ShortEntry("AFTER   TXT", 0x20, 11, 3)})}, false);
    // The rejected entry itself must be absent in both kinds, so the list is either empty or holds
    // AFTER.TXT alone.
    EXPECT_EQ(paths, c.ends ? std::vector<std::string>{} : std::vector<std::string>{"AFTER.TXT"})
        << c.what;
  }
}

TEST_F(DirectoryBuffer, OverlongLongNameStaysWithinItsBuffer) {
  // 400 characters need 31 entries, 31 * 13 = 403, well above the 255 characters that a FAT long
  // name may have.
  std::u16string name(400, u'a');
  std::vector<Entry> entries;
  // Stored from the highest number down, as on disk, but without the 0x40 mark on the first entry.
  for (int n = 31; n >= 1; --n) entries.push_back(LongEntry(name, n, static_cast<std::uint8_t>(n)));
  entries.push_back(ShortEntry("AAAAAA~1   ", 0x20, 10, 1));
  // 32 entries take 1024 bytes, so the default buffer would be too small.
  Parse({Buffer(entries, 2048)}, false);
  ASSERT_NE(recovery.Tree.RootItem->FirstChild, nullptr);
  EXPECT_EQ(recovery.Tree.RootItem->FirstChild->Name.size(), 255u);
}

// When a deleted folder's first cluster is read, its "." must name that cluster, its ".." the
// parent, and the date must equal the folder's own. If one of them differs, the cluster has gone
// to something else and its entries must not be listed under this folder.
TEST_F(DirectoryBuffer, DeletedOnlyChecksThatTheClusterStillBelongsToTheFolder) {
  RecoveredItem* folder = recovery.Tree.NewItem();
  folder->Key = 40;
  folder->ParentKey = 2;
  folder->CreationDate = 0x5C25;
  folder->Flags = Folder;  // deleted
  AttachItemTo(recovery.Tree.RootItem, folder);
  // A deleted file, so that deleted-only mode would list it if the folder is accepted.
  const Entry file = ShortEntry(
      "\xE5"
      "ATA    BIN",
      0x20, 41, 10);
  struct Case {
    const char* what;
    std::uint32_t dot, dotdot;
    std::uint16_t date;
    bool read;
  };
  // The folder is at cluster 40 below the root, and FAT stores the root as 0 in "..", so 40 and 0
  // with the same date is the match. The other rows change one value each.
  for (const Case c :
       {Case{"its own", 40, 0, 0x5C25, true}, Case{"other '.' cluster", 41, 0, 0x5C25, false},
        Case{"other parent", 40, 7, 0x5C25, false}, Case{"other date", 40, 0, 0x5C26, false}}) {
    // The tree is kept between cases, so the child and the index entry of the previous case are
    // removed. An entry left under 40 would also make the last check below meaningless.
    folder->FirstChild = nullptr;
    recovery.Tree.FolderIndex.erase(40);
    int result = 0;
    Parse({Buffer({ShortEntry(".          ", 0x10, c.dot, 0, 0, c.date),
                   ShortEntry("..         ", 0x10, c.dotdot, 0, 0, c.date), file})},
          true, folder, &result);
    EXPECT_EQ(folder->FirstChild != nullptr, c.read) << c.what;
    // Being in FolderIndex marks a folder whose cluster has passed the check; a mismatch must not
    // register it.
    EXPECT_EQ(recovery.Tree.FolderIndex.count(40), c.read ? 1u : 0u) << c.what;
    EXPECT_EQ(result, 1) << c.what;  // a mismatch ends at once; a match ends at the zeros after
  }
}

TEST_F(DirectoryBuffer, EverythingInsideADeletedFolderCountsAsDeleted) {
  RecoveredItem* folder = recovery.Tree.NewItem();
  folder->Key = 40;
  folder->ParentKey = 2;
  folder->Flags = Folder;
  AttachItemTo(recovery.Tree.RootItem, folder);
  recovery.Tree.FindOrAddFolder(folder);  // as when its first cluster's "." and ".." matched
  Parse({Buffer({ShortEntry("LIVE    TXT", 0x20, 41, 10), ShortEntry("SUB        ", 0x10, 42, 0)})},
        true, folder);
  const RecoveredItem* live = FindItem(recovery, "XXX");
  EXPECT_EQ(live, nullptr);
  // The folder was given no name, so its part of the path is empty and the path begins with a
  // slash.
  ASSERT_NE(FindItem(recovery, "/LIVE.TXT"), nullptr);
  // The entry's first byte is not 0xE5, yet the file takes over the deleted state of its folder.
  EXPECT_EQ(FindItem(recovery, "/LIVE.TXT")->Flags & kRecordStateFlags, 0);
  // Compared as a whole, so InUse must be absent as well.
  EXPECT_EQ(FindItem(recovery, "/SUB")->Flags, Folder);
}

// In code page 437 0x90 is É and 0x81 is ü, which become C3 89 and C3 BC in UTF-8. The second
// entry also has its first letter replaced by X.
TEST_F(DirectoryBuffer, Cp437HighBytesInShortNames) {
  const auto paths =
      Parse({Buffer({ShortEntry("CAF\x90    TXT", 0x20, 10, 1), ShortEntry("\xE5"
                                                                           "\x81"
                                                                           "BER   TXT",
                                                                           0x20, 11, 1)})},
            false);
  EXPECT_EQ(paths, (std::vector<std::string>{"X\xC3\xBC"
                                             "BER.TXT" +
                                                 std::string(),
                                             "CAF\xC3\x89.TXT"}));
}

// --- Images ------------------------------------------------------------------------------------

class FatImage : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  // Scans a fixture with the page of this test and returns the scan's result. A missing image
  // gives 0, so the ASSERT_EQ with 1 in the callers ends the test there.
  std::uint32_t Scan(const std::string& image, bool deletedOnly) {
    const std::string path = test::FixturePath(image);
    if (path.empty()) {
      // ADD_FAILURE and not FAIL, which needs a function returning void.
      ADD_FAILURE() << image << " missing";
      return 0;
    }
    return test::ScanImage(recovery, path, deletedOnly, page);
  }
  test::RecordingPage page;
};

TEST_F(FatImage, Fat16DeletedOnlyListing) {
  ASSERT_EQ(Scan("fat16.img", true), 1u);
  // On FAT16 the root folder has no cluster of its own; its key is 1 here, against 2 on FAT32.
  EXPECT_EQ(recovery.Tree.RootItem->Key, 1u);
  const std::vector<std::string> expected = {
      "Boundary Tests/",
      "Boundary Tests/Deleted Budget Report 1.xls",
      "XALFDEL/",
      "XALFDEL/Still Here.txt",
      "Old Photos/",
      "Old Photos/Mountains.png",
      "Old Photos/Beach 2019.png",
      "Old Photos/Winter/",
      "Old Photos/Winter/Xist.txt",
      "Old Photos/Winter/Snow.png",
      "Three Clusters.bin",
      "Vacation Photo.png",
      "XEPORT.DOC",
      "Xemo.txt",
      "My Documents/",
      "My Documents/My Documents and more.txt",
      "My Documents/Projects 2026/",
      "My Documents/Projects 2026/Old Draft.txt",
  };
  // Exact equality, so the order of siblings and the absence of further paths are checked too.
  EXPECT_EQ(ListPaths(recovery), expected);
  // A live file inside a deleted folder is listed as deleted; live folders that lead to deleted
  // files are live.
  EXPECT_EQ(FindItem(recovery, "XALFDEL/Still Here.txt")->Flags & kRecordStateFlags, 0);
  EXPECT_EQ(FindItem(recovery, "My Documents")->Flags, InUse | Folder);
  // The deleted 3-cluster file keeps its size and first cluster.
  EXPECT_EQ(FindItem(recovery, "Three Clusters.bin")->Size, 4873u);
  EXPECT_EQ(FindItem(recovery, "Three Clusters.bin")->Key, 21u);
  // No sweep on a logical drive: only file progress, then completion.
  EXPECT_TRUE(std::none_of(page.StatusTexts.begin(), page.StatusTexts.end(),
                           [](const std::string& s) { return s == "Populating tree structure"; }));
}

TEST_F(FatImage, ClusterThatNoLongerStartsItsFolderListsUnderItsNumber) {
  // fat16_reused.img: the deleted folder A kept cluster 3 in its entry, but LIVEDIR's directory
  // has grown into it, deleted LATE.TXT included. A shows nothing of LIVEDIR's; the entries
  // read through A's entry hang under "#3", beside LIVEDIR's own reading of them.
  ASSERT_EQ(Scan("fat16_reused.img", true), 1u);
  // The same deleted entry is expected twice, once through each folder that leads to cluster 3,
  // while A itself does not appear.
  EXPECT_EQ(ListPaths(recovery),
            (std::vector<std::string>{"LIVEDIR/", "LIVEDIR/XATE.TXT", "#3/", "#3/XATE.TXT"}));
  EXPECT_EQ(FindItem(recovery, "LIVEDIR/XATE.TXT")->Size, 900u);
}

TEST_F(FatImage, Fat16AllEntriesListsLiveFilesToo) {
  ASSERT_EQ(Scan("fat16.img", false), 1u);
  const auto paths = ListPaths(recovery);
  for (const char* p : {"README.TXT", "notes.txt", "My Documents/Projects 2026/Plan.txt",
                        "My Documents/My Downloads and more.txt", "New Project Folder/Kickoff.txt",
                        "Boundary Tests/Quarterly Budget Report.xls", "XEPORT.DOC"}) {
    EXPECT_TRUE(Contains(paths, p)) << p;
  }
  // Zero-length files never appear, in either mode.
  EXPECT_FALSE(Contains(paths, "EMPTY.TXT"));
  EXPECT_FALSE(Contains(paths, "Zero Length.txt"));
  // Every manifest file that is still reachable and not empty is listed by its path.
  int checked = 0;
  for (const auto& m : test::ReadManifest("fat16")) {
    // Deleted and zero-length files are covered by the checks above.
    if (m.Kind != "file" || m.State != "live" || m.Size == 0) continue;
    ++checked;
    // Manifest paths begin with a slash, listed paths do not.
    std::string path = m.Path.substr(1);
    // Just the last component is changed: "Dir/memo.txt" becomes "Dir/MEMO.TXT". For a file in the
    // root, rfind gives npos and adding 1 wraps to 0, so the whole string is converted.
    if (m.Note.find("lfn=no") != std::string::npos &&
        m.Note.find("case=0x18") == std::string::npos) {
      // Short names are shown as stored (upper case) unless their case bits say lower case.
      std::transform(path.begin() + static_cast<std::ptrdiff_t>(path.rfind('/') + 1), path.end(),
                     path.begin() + static_cast<std::ptrdiff_t>(path.rfind('/') + 1), ::toupper);
    }
    EXPECT_TRUE(Contains(paths, path) || m.Note.find("entry_live") != std::string::npos) << path;
  }
  // Keeps the loop from passing on a manifest that yields next to nothing.
  EXPECT_GT(checked, 5);
}

TEST_F(FatImage, Fat32DeletedOnlyFindsDeepAndDeletedFolders) {
  ASSERT_EQ(Scan("fat32.img", true), 1u);
  EXPECT_EQ(recovery.Tree.RootItem->Key, 2u);
  const auto paths = ListPaths(recovery);
  for (const char* p :
       {"Users/Jane Doe/Documents/Work Projects/Client Acme/Reports 2025/Draft Summary.txt",
        "Archive 2024/Taxes/Receipts/Receipt 001.png", "XAF\xC3\x89.TXT", "Photos/Sunset.png",
        "Data/Part A.bin"}) {
    EXPECT_TRUE(Contains(paths, p)) << p;
  }
  EXPECT_FALSE(Contains(paths, "Data/Fragmented.bin"));  // live
}

TEST_F(FatImage, LostPartitionSweepNamesFoldersByClusterWhenTheirEntryIsGone) {
  ASSERT_EQ(Scan("fat32_lost.img", false), 1u);
  const auto paths = ListPaths(recovery);
  for (const char* p : {"#31/Old Photo.png", "#31/Sub/Xnner.txt", "#3/#5/Photo.png",
                        "#3/#5/X/Deep Note.txt", "Keep/Fragmented.bin", "New File.txt"}) {
    EXPECT_TRUE(Contains(paths, p)) << p;
  }
  // Cluster progress during the sweep, then the walk.
  ASSERT_FALSE(page.StatusTexts.empty());
  EXPECT_EQ(page.StatusTexts.front(), "Populating tree structure");
  ASSERT_FALSE(page.Messages.empty());
  EXPECT_EQ(page.Messages.front().Message, WM_WORKER_PROGRESS);
  // The progress total of the sweep is the number of FAT entries, not a count of folders.
  EXPECT_EQ(page.Messages.front().LParam, recovery.VolumeContext.Partition.FatEntryCount);
  EXPECT_EQ(page.Boxes, (std::vector<std::string>{}));  // ScanJob alone shows nothing
}

TEST_F(FatImage, StopDuringTheSweepEndsTheWalkAtOnce) {
  std::size_t progress = 0;
  // Plays the user pressing stop: the tenth progress message clears WorkerActive from within the
  // scan. Later progress messages would still be counted, which is what the check for exactly 10
  // relies on.
  page.OnMessage = [&](std::uint32_t message, std::uint64_t, std::uint64_t) {
    if (message == WM_WORKER_PROGRESS && ++progress == 10) page.WorkerActive = 0;
  };
  const std::string path = test::FixturePath("fat32_lost.img");
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, path));
  page.WorkerActive = 1;
  // Runs the whole thread procedure on the test's own thread, so what it reported can be examined
  // as soon as it returns.
  EXPECT_EQ(ScanThreadProc(recovery, page, 0), 1u);
  EXPECT_EQ(page.WorkerActive.load(), 0u);
  EXPECT_TRUE(page.Boxes.empty());  // no "Scanning completed"
  ASSERT_FALSE(page.Messages.empty());
  EXPECT_EQ(page.Messages.back().Message, WM_WORKER_DONE);
  EXPECT_EQ(progress, 10u);                    // nothing after the stop: the walk stopped at once
  ASSERT_NE(recovery.Tree.RootItem, nullptr);  // a tidy tree of what was found
}

TEST_F(FatImage, CompletedScanReportsToItsPage) {
  const std::string path = test::FixturePath("sample.img");
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, path));
  page.WorkerActive = 1;
  ScanThreadProc(recovery, page, 1);
  EXPECT_EQ(page.Boxes, (std::vector<std::string>{"Scanning completed"}));
  EXPECT_EQ(page.StatusTexts.back(), "Process completed");
  // Guards the index below, which takes the message before the last one.
  ASSERT_GE(page.Messages.size(), 2u);
  const auto& last = page.Messages[page.Messages.size() - 2];
  EXPECT_EQ(last.Message, WM_WORKER_PROGRESS);
  // The last progress report is 1 of 1, so the bar ends full whatever the total was before.
  EXPECT_EQ(last.WParam, 1u);
  EXPECT_EQ(last.LParam, 1u);
  EXPECT_EQ(page.Messages.back().Message, WM_WORKER_DONE);
  page.WorkerActive = 0;
}

TEST_F(FatImage, NoDeletionsGiveAnEmptyTreeAndASecondScanStartsAfresh) {
  ASSERT_EQ(Scan("sample.img", true), 1u);
  const auto first = ListPaths(recovery);
  EXPECT_FALSE(first.empty());
  ASSERT_EQ(Scan("sample.img", true), 1u);
  // Items left over from the first scan would show up here as extra paths.
  EXPECT_EQ(ListPaths(recovery), first);
  // The walk's own counters, on a walk of its own as the scan job starts it.
  RecoveredTree& tree = recovery.Tree;
  // Order matters: the old tree goes first, then a new root is made and put into FolderIndex
  // before the walk starts. FatKind serves as the key, as it equals the root key of the volume
  // type.
  tree.FreeWholeTree();
  RecoveredItem* root = tree.RootItem = tree.NewItem();
  root->Flags = InUse | Folder;
  root->Key = root->ParentKey = recovery.VolumeContext.Partition.FatKind;
  tree.FolderIndex.emplace(root->Key, root);
  FatScanner scanner(recovery.VolumeContext, tree);
  // The walk runs while this is set; a cleared flag means stop.
  page.WorkerActive = 1;
  scanner.WalkFatFolders(root, page, true);
  page.WorkerActive = 0;
  // Without this, the equality below would also hold for 0 and 0.
  EXPECT_GT(scanner.ProgressTotal, 0u);
  EXPECT_EQ(scanner.ProgressCount, scanner.ProgressTotal);
}

// mtools stores memo.txt and one_byte.bin as MEMO.TXT and ONE_BYTE.BIN with the lower-case
// bits set; they are shown as written, the deleted one with the X in front.
TEST_F(FatImage, ShortNamesFollowTheirCaseBits) {
  ASSERT_EQ(Scan("fat32_folders.img", false), 1u);
  EXPECT_NE(FindItem(recovery, "memo.txt"), nullptr);
  ASSERT_EQ(Scan("fat32_folders.img", true), 1u);
  // The case bits do not reach the substitute letter: X stays upper case before a lower-case rest.
  EXPECT_NE(FindItem(recovery, "Xne_byte.bin"), nullptr);
  EXPECT_EQ(FindItem(recovery, "memo.txt"), nullptr);  // live
}

// Twenty's directory takes four 512-byte clusters, each allocated as the folder grew, after the
// clusters of the files written meanwhile; the deletion freed the whole run.
TEST_F(FatImage, DeletedFolderOfSeveralClustersListsAllItsFiles) {
  for (const bool deletedOnly : {true, false}) {
    SCOPED_TRACE(deletedOnly ? "deleted only" : "all entries");
    ASSERT_EQ(Scan("fat32_folders.img", deletedOnly), 1u);
    int found = 0;
    for (const auto& line : test::ReadManifest("fat32_folders")) {
      if (line.Kind != "file" || !line.Path.starts_with("/Twenty/")) continue;
      const RecoveredItem* item = FindItem(recovery, line.Path.substr(1));
      ASSERT_NE(item, nullptr) << line.Path;
      // Holds in both modes: listing all entries must not turn deleted files into live ones.
      EXPECT_FALSE(item->IsInUse());
      test::MemorySink content;
      ASSERT_TRUE(CopyItemContent(recovery.VolumeContext, *item, content));
      // The hash shows that the content was found again, not just the name and the size.
      EXPECT_EQ(test::Sha256Hex(content.Bytes), line.Sha256) << line.Path;
      ++found;
    }
    EXPECT_EQ(found, 20);
    std::size_t children = 0;
    for (const RecoveredItem* c = FindItem(recovery, "Twenty")->FirstChild; c; c = c->NextSibling)
      ++children;
    // Counts the children apart from the manifest, so a duplicate or a foreign entry in Twenty is
    // noticed.
    EXPECT_EQ(children, 20u);
  }
}

// With Twenty's first cluster gone, its later clusters are still found by the lost-partition
// sweep and list their entries under "#<cluster>"; following the folders finds nothing, and
// list says how to look further.
TEST_F(FatImage, LaterClustersOfALostFolderListUnderTheirCluster) {
  // A first scan of the intact image finds where Twenty begins, so the test does not depend on a
  // fixed cluster number.
  ASSERT_EQ(Scan("fat32_folders.img", true), 1u);
  ASSERT_NE(FindItem(recovery, "Twenty"), nullptr);
  const std::uint32_t key = FindItem(recovery, "Twenty")->Key;
  const std::size_t clusterBytes = FatClusterBytes(recovery.VolumeContext.Partition);
  // The byte positions are worked out before CloseVolume, while the partition data is still there
  // to compute them from.
  const std::size_t at = FatClusterSector(recovery.VolumeContext.Partition, key) * 512;
  const std::size_t root = FatClusterSector(recovery.VolumeContext.Partition, 2) * 512;
  CloseVolume(recovery);
  std::vector<std::uint8_t> bytes = test::ReadWholeFile(test::FixturePath("fat32_folders.img"));
  // Wipes the cluster in a copy in memory; the fixture on disk stays as it is.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), clusterBytes, 0);

  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT32"));
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  int underCluster = 0;
  for (const std::string& path : ListPaths(recovery)) {
    // Folder paths end in a slash, so this counts files alone.
    if (path.starts_with("#") && !path.ends_with("/")) ++underCluster;
    EXPECT_FALSE(path.starts_with("Twenty/")) << path;
  }
  // Files 5 to 20; the first cluster held files 1 to 4. A long name begun in the cluster before
  // is lost with it, and its file is listed by its short name.
  EXPECT_EQ(underCluster, 16);
  CloseVolume(recovery);

  ASSERT_TRUE(test::OpenBytesAsDrive(recovery, bytes, "FAT32"));
  ASSERT_EQ(test::ScanPrepared(recovery, true, page), 1u);
  // Twenty cannot be entered without its first cluster and is pruned, which leaves the deleted
  // file in the root.
  EXPECT_EQ(ListPaths(recovery), std::vector<std::string>{"Xne_byte.bin"});
  CloseVolume(recovery);

  // The root folder itself lost: list without --all finds nothing and says what to try.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(root), 512, 0);
  const std::string image = test::MakeTempFolder() + "/rootless.img";
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the program opens it.
  std::ofstream(image, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const test::CliResult plain = test::RunCli("list " + image);
  EXPECT_EQ(plain.ExitCode, 0);
  EXPECT_NE(plain.Err.find("0 file(s) and 0 folder(s) found.\n"), std::string::npos) << plain.Err;
  EXPECT_NE(plain.Err.find("try again with --all"), std::string::npos) << plain.Err;
  const test::CliResult all = test::RunCli("list --all " + image);
  EXPECT_NE(all.Out.find("Report number 20.txt"), std::string::npos);
  // The hint must not come back when --all was already given.
  EXPECT_EQ(all.Err.find("--all"), std::string::npos);
  std::filesystem::remove_all(std::filesystem::path(image).parent_path());
}

}  // namespace
}  // namespace velmora
