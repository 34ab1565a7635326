// The save engine on fixture images and on hand-built trees: folder structure, numbering,
// clashes, exclusions, names Linux cannot take or that would lead elsewhere, failures.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "output/delete_folder_tree.h"
#include "output/destination_space.h"
#include "output/excluded_types.h"
#include "output/output_names.h"
#include "output/save_engine.h"
#include "output/save_run.h"
#include "output/save_settings.h"
#include "platform/device.h"
#include "presentation/progress_percent.h"
#include "presentation/size_text.h"
#include "presentation/string_table.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "volume/boot_sector.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::AddItem;

// Returns the text between "key=" and the next space. For the last pair of a note there is no such
// space: the length then comes from npos, and substr cuts it at the end of the text. A missing key
// and an empty value both give an empty string. The key is found as plain text, so it must not
// also be the tail of an earlier key.
std::string NoteValue(const std::string& note, const std::string& key) {
  const auto at = note.find(key + "=");
  if (at == std::string::npos) return {};
  const auto start = at + key.size() + 1;
  return note.substr(start, note.find(' ', start) - start);
}

// Looks for a part of a text, not a whole one, because a message box may carry a path or the
// system's reason around the loaded string.
bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const auto& t : texts) {
    if (t.find(text) != std::string::npos) return true;
  }
  return false;
}

class SaveEngine : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override {
    destination = test::MakeTempFolder();
    ASSERT_FALSE(destination.empty());
    test::ResetSaveSettings(run, destination);
  }
  void TearDown() override {
    CloseVolume(recovery);
    fs::remove_all(destination);
  }
  std::vector<std::string> Saved(const std::string& root = "Undelete0") {
    return test::ListFolder(destination + "/" + root);
  }
  std::string destination;
  test::RecordingPage page;
  SaveRun run;
};

// Everything a scan finds is saved with its folders; every file the manifest says is intact
// comes back with its hash.
TEST_F(SaveEngine, RecreatesTheTickedTreeWithManifestContent) {
  for (const char* image : {"fat16", "fat32", "sample"}) {
    SCOPED_TRACE(image);
    const std::string path = test::FixturePath(std::string(image) + ".img");
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(test::ScanImage(recovery, path, false, page), 1u);
    test::ResetSaveSettings(run, destination);
    page.Clear();
    ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
    EXPECT_TRUE(Contains(page.Boxes, LoadString(198)));
    ASSERT_FALSE(page.Messages.empty());
    EXPECT_EQ(page.Messages.back().Message, WM_WORKER_DONE);
    EXPECT_EQ(run.SavedItemCount, 0u);
    const std::string root = destination + "/Undelete0/";
    int checked = 0;
    for (const test::ManifestLine& line : test::ReadManifest(image)) {
      if (line.Kind != "file" || line.State == "overwritten") continue;
      if (line.Note.find("contiguous=no") != std::string::npos && line.State != "live") continue;
      std::string itemPath = line.Path.substr(1);
      const std::string scannerName = NoteValue(line.Note, "scanner_name");
      if (!scannerName.empty())
        itemPath = itemPath.substr(0, itemPath.rfind('/') + 1) + scannerName;
      if (!test::FindItem(recovery, itemPath)) continue;  // a folder shown under another name
      SCOPED_TRACE(itemPath);
      const std::string saved = root + itemPath;
      ASSERT_TRUE(fs::is_regular_file(saved));
      EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(saved)), line.Sha256);
      ++checked;
    }
    EXPECT_GT(checked, 5);
    // Every item of the tree is there, folders as folders.
    std::vector<std::string> expected = test::ListPaths(recovery);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Saved(), expected);
    fs::remove_all(destination + "/Undelete0");
  }
}

// NTFS streams come as items of their own under the file's name, so they are saved with a
// clash prefix beside it: every intact file and stream of the manifests is one of the saved
// files of its folder named like it, with its hash.
TEST_F(SaveEngine, RecreatesNtfsTreesWithManifestContent) {
  for (const char* image : {"ntfs", "ntfs_compressed"}) {
    SCOPED_TRACE(image);
    ASSERT_EQ(
        test::ScanImage(recovery, test::FixturePath(std::string(image) + ".img"), false, page), 1u);
    test::ResetSaveSettings(run, destination);
    ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
    int checked = 0;
    for (const test::ManifestLine& line : test::ReadManifest(image)) {
      if ((line.Kind != "file" && line.Kind != "stream") || line.State == "overwritten" ||
          line.Size == 0)
        continue;
      std::string path = line.Path.substr(line.Path[0] == '/' ? 1 : 0);
      if (!test::FindItem(recovery, path))
        continue;  // not listed by the scan (see the manifest notes)
      SCOPED_TRACE(line.Path);
      const auto slash = path.rfind('/');
      const std::string folder =
          destination + "/Undelete0/" + (slash == std::string::npos ? "" : path.substr(0, slash));
      const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
      bool found = false;
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string saved = entry.path().filename().string();
        const bool named =
            saved == name || (saved[0] == '#' && saved.size() > name.size() &&
                              saved.compare(saved.size() - name.size(), name.size(), name) == 0);
        if (named && entry.is_regular_file() &&
            test::Sha256Hex(test::ReadWholeFile(entry.path())) == line.Sha256) {
          found = true;
        }
      }
      EXPECT_TRUE(found);
      ++checked;
    }
    EXPECT_GT(checked, 10);
    fs::remove_all(destination + "/Undelete0");
  }
}

// A record that cannot be read ends the save after that item; what was written stays.
TEST_F(SaveEngine, ContentReadFailureEndsTheSaveAndKeepsWhatWasWritten) {
  auto device = std::make_unique<MemoryDevice>(test::ReadWholeFile(test::FixturePath("ntfs.img")));
  MemoryDevice* raw = device.get();
  ASSERT_TRUE(OpenLogicalDriveAs(recovery, std::move(device), "memory", "NTFS").Ok());
  ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
  const RecoveredItem* failing = test::FindItem(recovery, "docs/nested/notes.txt");
  ASSERT_NE(failing, nullptr);
  ASSERT_FALSE(failing->SectorList.empty());
  raw->FailSectors(failing->SectorList.front(), 2);
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  EXPECT_TRUE(Contains(page.Boxes, LoadString(244)));
  EXPECT_FALSE(Contains(page.Boxes, LoadString(198)));
  const std::string root = destination + "/Undelete0/";
  EXPECT_TRUE(fs::exists(root + "docs/nested/notes.txt"));  // the failed item's file stays too
  EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(root + "docs/readme.txt")),
            "b924956ef620df0e594fe778c2a06c8892285342e7e7d7f1182d157c23b47d9c");
  // Nothing after the failing item was saved: the save stopped there.
  EXPECT_LT(test::ListFolder(destination + "/Undelete0").size(), test::ListPaths(recovery).size());
}

TEST_F(SaveEngine, NumberingPassesOverNamesThatExist) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  fs::create_directory(destination + "/Undelete0");
  fs::create_directory(destination + "/Undelete1");
  std::ofstream(destination + "/Undelete2") << "a file, not a folder";
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  EXPECT_EQ(run.DestinationPath, destination + "/Undelete3");
  EXPECT_TRUE(fs::is_empty(destination + "/Undelete0"));
  EXPECT_FALSE(Saved("Undelete3").empty());
}

TEST_F(SaveEngine, ClashesGetNumberedPrefixesInOrder) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  AddItem(recovery, recovery.Tree.RootItem, u"a.txt", false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u"a.txt", false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u"a.txt", false, donor);
  AddItem(recovery, AddItem(recovery, recovery.Tree.RootItem, u"Docs", true, donor), u"x.txt",
          false, donor);
  AddItem(recovery, AddItem(recovery, recovery.Tree.RootItem, u"Docs", true, donor), u"y.txt",
          false, donor);
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"#0Docs/", "#0Docs/y.txt", "#0a.txt", "#1a.txt",
                                               "Docs/", "Docs/x.txt", "a.txt"}));
  EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(destination + "/Undelete0/#1a.txt")),
            "f7ec9c81f8a06228677882db714961a4d470a05f79088a6ccc5a0a029d6d0488");
}

TEST_F(SaveEngine, OnlyTickedItemsBelowTickedFoldersAreSaved) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  RecoveredItem* kept = AddItem(recovery, recovery.Tree.RootItem, u"Kept", true, donor);
  AddItem(recovery, kept, u"in.txt", false, donor);
  RecoveredItem* skipped = AddItem(recovery, kept, u"skipped.txt", false, donor);
  RecoveredItem* unticked = AddItem(recovery, recovery.Tree.RootItem, u"Unticked", true, donor);
  RecoveredItem* below = AddItem(recovery, unticked, u"below.txt", false, donor);
  SetCheckMark(recovery.Tree.RootItem, 1);
  SetCheckMark(skipped, 0);
  unticked->CheckMark = 0;  // a stale tick below an unticked folder must not matter
  below->CheckMark = 1;
  RecountSelection(recovery.Tree);
  page.WorkerActive = 1;
  SaveThreadProc(recovery, page, run);
  page.WorkerActive = 0;
  EXPECT_EQ(run.LastSaveResult, 1u);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"Kept/", "Kept/in.txt"}));
}

TEST_F(SaveEngine, ExcludedTypesUntickFilesOnlyInTickedFolders) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  struct Case {
    const char16_t* name;
    bool excluded;
  } cases[] = {
      {u"report.doc", true},
      {u"Report.DOC", true},
      {u"archive.tar.gz", true},
      {u"archive.tar", false},
      {u"doc", false},
      {u"notes.docx", false},
      {u"README", false},
      {u"a.b.Gz", true},
      {u"trailing.", false},
      // a.Été and b.ÉTÉ against été; c.ete is another type
      {u"a.\u00C9t\u00E9", true},
      {u"b.\u00C9T\u00C9", true},
      {u"c.ete", false},
  };
  for (const Case& c : cases) AddItem(recovery, recovery.Tree.RootItem, c.name, false, donor);
  RecoveredItem* unticked = AddItem(recovery, recovery.Tree.RootItem, u"Unticked", true, donor);
  RecoveredItem* inside = AddItem(recovery, unticked, u"inside.doc", false, donor);
  RecoveredItem* nested =
      AddItem(recovery, AddItem(recovery, recovery.Tree.RootItem, u"Nested", true, donor),
              u"deep.DoC", false, donor);
  SetCheckMark(recovery.Tree.RootItem, 1);
  unticked->CheckMark = 0;
  inside->CheckMark = 1;  // not examined: its folder is unticked
  run.Settings.ExcludedTypeList = {{"doc"}, {"gz"}, {"\u00E9t\u00E9"}};
  ApplyExcludedTypes(recovery.Tree.RootItem->FirstChild, run.Settings.ExcludedTypeList);
  std::size_t i = 0;
  for (const RecoveredItem* item = recovery.Tree.RootItem->FirstChild; i < std::size(cases);
       item = item->NextSibling, ++i) {
    SCOPED_TRACE(ToUtf8(cases[i].name));
    EXPECT_EQ(item->CheckMark, cases[i].excluded ? 0 : 1);
  }
  EXPECT_EQ(inside->CheckMark, 1);
  EXPECT_EQ(nested->CheckMark, 0);
  FreeExcludedTypes(run.Settings);
  EXPECT_TRUE(run.Settings.ExcludedTypeList.empty());

  // Through a save: the list is used once and freed.
  SetCheckMark(recovery.Tree.RootItem, 1);
  RecountSelection(recovery.Tree);
  run.Settings.ExcludeTypes = 1;
  run.Settings.ExcludedTypeList = {{"DOC"}};
  page.WorkerActive = 1;
  SaveThreadProc(recovery, page, run);
  page.WorkerActive = 0;
  EXPECT_TRUE(run.Settings.ExcludedTypeList.empty());
  EXPECT_FALSE(fs::exists(destination + "/Undelete0/report.doc"));
  EXPECT_TRUE(fs::exists(destination + "/Undelete0/archive.tar.gz"));
}

// A UTF-16 name of 255 units is legal on FAT and NTFS but longer than Linux's 255 bytes.
TEST_F(SaveEngine, NamesTooLongForLinuxGoToOrphanFilesUnderTheTypedName) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  const std::u16string longBase(246, u'\u00e9');  // 2 bytes each in UTF-8
  RecoveredItem* docs = AddItem(recovery, recovery.Tree.RootItem, u"Docs", true, donor);
  AddItem(recovery, docs, longBase + u".document", false, donor);
  AddItem(recovery, docs, u"after.txt", false, donor);  // back in Docs after the orphan
  RecoveredItem* longFolder = AddItem(recovery, docs, longBase + u"_folder", true, donor);
  AddItem(recovery, longFolder, u"child.txt", false, donor);
  AddItem(recovery, docs, u"last.txt", false, donor);
  page.NewNames = {"short", "folder"};
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  EXPECT_EQ(Saved(),
            (std::vector<std::string>{"Docs/", "Docs/after.txt", "Docs/last.txt", "Orphan Files/",
                                      "Orphan Files/#0folder/", "Orphan Files/#0short.doc",
                                      "Orphan Files/child.txt"}));
  EXPECT_EQ(ToUtf8(docs->FirstChild->Name), "short.doc");  // the tree keeps the typed name
  EXPECT_EQ(run.RememberedFolder, destination + "/Undelete0/Docs");
}

// Cancel leaves the item out instead of asking for ever; the save goes on.
TEST_F(SaveEngine, CancelledRenameLeavesTheItemOut) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  AddItem(recovery, recovery.Tree.RootItem, std::u16string(300, u'x'), false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u"fine.txt", false, donor);
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"Orphan Files/", "fine.txt"}));
}

TEST_F(SaveEngine, NamesFromDiskNeverLeaveTheSaveRoot) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  AddItem(recovery, recovery.Tree.RootItem, u"/", false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u".", false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u"", false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u"../../escaped.txt", false, donor);
  AddItem(recovery, recovery.Tree.RootItem, std::u16string(u"nul\0byte", 8), false, donor);
  RecoveredItem* up = AddItem(recovery, recovery.Tree.RootItem, u"..", true, donor);
  AddItem(recovery, up, u"inside.txt", false, donor);
  AddItem(recovery, AddItem(recovery, recovery.Tree.RootItem, u"/etc", true, donor), u"passwd",
          false, donor);
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  EXPECT_EQ(
      test::ListFolder(destination),
      (std::vector<std::string>{"Undelete0/", "Undelete0/#0",  // "" after "/" became "_"
                                "Undelete0/.._.._escaped.txt", "Undelete0/_", "Undelete0/_.",
                                "Undelete0/_../", "Undelete0/_../inside.txt", "Undelete0/_etc/",
                                "Undelete0/_etc/passwd", "Undelete0/nul_byte"}));
}

TEST_F(SaveEngine, StopEndsTheSaveWithoutTheSuccessMessage) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), false, page), 1u);
  page.OnMessage = [this](std::uint32_t message, std::uint64_t, std::uint64_t) {
    if (message == WM_WORKER_PROGRESS) page.WorkerActive = 0;
  };
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  EXPECT_FALSE(Contains(page.Boxes, LoadString(198)));
  EXPECT_EQ(Saved().size(), 1u);  // the item created before the stop stays
  EXPECT_EQ(page.Messages.back().Message, WM_WORKER_DONE);
}

TEST_F(SaveEngine, MissingDestinationFailsWithAClearMessage) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  run.Settings.DestinationDrive = destination + "/not-there";
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  ASSERT_EQ(page.Boxes.size(), 1u);
  EXPECT_NE(page.Boxes[0].find(LoadString(244)), std::string::npos);
  EXPECT_NE(page.Boxes[0].find("not-there"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(destination));
}

// An NTFS mounted by ntfs-3g with windows_names refuses names Windows cannot take (EINVAL):
// each is saved under a safe name, said by name, and the rest of its folder is saved too.
TEST_F(SaveEngine, NamesTheDestinationRefusesAreSavedUnderSafeNames) {
  test::NtfsMount ntfs(16, "windows_names");
  if (!ntfs.Mounted()) GTEST_SKIP() << "cannot mount ntfs-3g here";  // not root, or no FUSE
  run.Settings.DestinationDrive = ntfs.Folder();
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  const struct Case {
    std::u16string name;
    std::string saved;  // "" for a name taken as it is
  } cases[] = {
      {u"bad?.txt", "bad_.txt"},
      {u"bad_.txt", "#0bad_.txt"},  // the safe name of the one before took its own
      {u"a:b<c>|d\"e*f\\g", "a_b_c__d_e_f_g"},
      {u"ctl\x01\x1f.txt", "ctl__.txt"},
      {u"CON", "_CON"},
      {u"aux.txt", "_aux.txt"},
      {u"dots and space. ", "dots and space__"},
      {u"plain.txt", ""},
  };
  for (const Case& c : cases) AddItem(recovery, recovery.Tree.RootItem, c.name, false, donor);
  RecoveredItem* folder = AddItem(recovery, recovery.Tree.RootItem, u"Dir?", true, donor);
  AddItem(recovery, folder, u"in*.txt", false, donor);
  AddItem(recovery, folder, u"last.txt", false, donor);
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u) << ::testing::PrintToString(page.Boxes);
  std::vector<std::string> expected = {"Dir_/", "Dir_/in_.txt", "Dir_/last.txt"};
  for (const Case& c : cases) expected.push_back(c.saved.empty() ? ToUtf8(c.name) : c.saved);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(test::ListFolder(ntfs.Folder() + "/Undelete0"), expected);
  EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(ntfs.Folder() + "/Undelete0/Dir_/in_.txt")),
            "f7ec9c81f8a06228677882db714961a4d470a05f79088a6ccc5a0a029d6d0488");
  EXPECT_TRUE(Contains(page.Boxes, "Undelete0/bad?.txt -> Undelete0/bad_.txt"));
  EXPECT_TRUE(Contains(page.Boxes, "Undelete0/Dir? -> Undelete0/Dir_"));
  EXPECT_TRUE(Contains(page.Boxes, "Undelete0/Dir_/in*.txt -> Undelete0/Dir_/in_.txt"));
  EXPECT_EQ(run.RenamedOutputs.size(), 8u);  // all but plain.txt, bad_.txt and last.txt
  EXPECT_TRUE(Contains(page.Boxes, LoadString(198)));
}

// A saved file named "Orphan Files" in the save root: the folder for names Linux cannot take
// gets a clash prefix instead of failing with ENOTDIR.
TEST_F(SaveEngine, OrphanFolderPassesOverAFileOfItsName) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  AddItem(recovery, recovery.Tree.RootItem, u"Orphan Files", false, donor);
  RecoveredItem* docs = AddItem(recovery, recovery.Tree.RootItem, u"Docs", true, donor);
  AddItem(recovery, docs, std::u16string(300, u'x') + u".txt", false, donor);
  AddItem(recovery, docs, u"after.txt", false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u"z.txt", false, donor);
  page.NewNames = {"short"};
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u) << ::testing::PrintToString(page.Boxes);
  EXPECT_EQ(Saved(),
            (std::vector<std::string>{"#0Orphan Files/", "#0Orphan Files/#0short.txt", "Docs/",
                                      "Docs/after.txt", "Orphan Files", "z.txt"}));
  EXPECT_TRUE(Contains(page.Boxes, "Undelete0/Orphan Files -> Undelete0/#0Orphan Files"));
}

// The save root removed or moved away while a large file is written: the save fails and says
// the destination folder disappeared, instead of writing on into a folder no one can reach.
TEST_F(SaveEngine, SaveRootGoneDuringAFileFailsTheSave) {
  const std::string root = destination + "/Undelete0";
  const std::string bigFile = root + "/FILLER.BIN";
  const struct Case {
    const char* name;
    std::function<void()> take;
  } cases[] = {
      {"removed", [&] { fs::remove_all(root); }},
      {"moved away", [&] { fs::rename(root, destination + "/elsewhere"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CloseVolume(recovery);
    fs::remove_all(destination);
    fs::create_directory(destination);
    page.Clear();
    // FILLER.BIN: 13 MiB of live data, read block by block from the source.
    auto device = std::make_unique<test::HookedDevice>(
        test::ReadWholeFile(test::FixturePath("ntfs_extra.img")));
    test::HookedDevice* raw = device.get();
    ASSERT_TRUE(OpenLogicalDriveAs(recovery, std::move(device), "memory", "NTFS").Ok());
    ASSERT_EQ(test::ScanPrepared(recovery, false, page), 1u);
    ASSERT_NE(test::FindItem(recovery, "FILLER.BIN"), nullptr);
    bool taken = false;
    // Between two blocks: the file has its first block on disk, the rest is still to come.
    raw->OnRead = [&](std::uint64_t) {
      std::error_code error;
      if (!taken && fs::file_size(bigFile, error) > 0 && !error) {
        taken = true;
        c.take();
      }
    };
    EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(Contains(page.Boxes, FormatString(1312, root)))
        << ::testing::PrintToString(page.Boxes);
    EXPECT_FALSE(Contains(page.Boxes, LoadString(198)));
    EXPECT_FALSE(fs::exists(destination + "/elsewhere/FILLER.BIN"));
    raw->OnRead = nullptr;
  }
}

// Progress counts bytes: a large file is reported while it is written, and no percentage
// reaches 100 before the save is done.
TEST_F(SaveEngine, ProgressCountsTheBytesOfLargeFiles) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs_extra.img"), false, page), 1u);
  const RecoveredItem* big = test::FindItem(recovery, "FILLER.BIN");  // 13 MiB
  ASSERT_NE(big, nullptr);
  const std::string bigFile = destination + "/Undelete0/FILLER.BIN";
  std::vector<std::uint32_t> percents;
  std::vector<std::uint32_t> duringBigFile;
  page.OnMessage = [&](std::uint32_t message, std::uint64_t done, std::uint64_t total) {
    if (message != WM_WORKER_PROGRESS) return;
    percents.push_back(ProgressPercent(done, total));
    std::error_code error;
    const auto size = fs::file_size(bigFile, error);
    if (!error && size < big->Size) duringBigFile.push_back(percents.back());
  };
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  EXPECT_GE(duringBigFile.size(), 3u) << ::testing::PrintToString(percents);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()))
      << ::testing::PrintToString(percents);
  ASSERT_GE(percents.size(), 2u);
  EXPECT_LT(percents[percents.size() - 2], 100u);  // only the closing (1, 1) is 100 %
}

// A small tmpfs stands in for a full or read-only disk; it needs root to mount.
class MountedDestination : public SaveEngine {
 protected:
  // Mounts over the destination folder, so it has to run before anything is saved there. A false
  // result means the test is skipped, usually for want of root.
  bool Mount(const std::string& options) {
    mounted = ::mount("tmpfs", destination.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return mounted;
  }
  void TearDown() override {
    // The unmount must come first: a folder that is still a mount point cannot be removed, and
    // remove_all in the base class would throw.
    if (mounted) ::umount(destination.c_str());
    SaveEngine::TearDown();
  }
  bool mounted = false;
};

TEST_F(MountedDestination, FullDestinationEndsTheSaveAndKeepsWhatWasWritten) {
  if (!Mount("size=16k")) GTEST_SKIP() << "cannot mount a tmpfs here";  // not root, or a container
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), false, page), 1u);
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  EXPECT_TRUE(Contains(page.Boxes, LoadString(244)));
  EXPECT_FALSE(Contains(page.Boxes, LoadString(198)));
  // The files written before the disk filled up are still there.
  std::uint64_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(destination)) {
    if (entry.is_regular_file()) bytes += entry.file_size();
  }
  EXPECT_GT(bytes, 4096u);
}

// With no inodes left a create fails with ENOSPC: "Error Num :28" with the system's reason ends
// that folder level, the parent goes on with its next items, and the save is not reported as
// completed.
TEST_F(MountedDestination, OtherCreateErrorsEndTheLevelAndTheSaveIsNotCompleted) {
  if (!Mount("size=1m,nr_inodes=6")) GTEST_SKIP() << "cannot mount a tmpfs here";  // as above
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  RecoveredItem* a = AddItem(recovery, recovery.Tree.RootItem, u"A", true, donor);
  for (const char16_t* name : {u"a1", u"a2", u"a3", u"a4", u"a5", u"a6"})
    AddItem(recovery, a, name, false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u"B.txt", false, donor);
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  EXPECT_TRUE(Contains(page.Boxes, std::string("Error Num :28\n") + std::strerror(ENOSPC)));
  EXPECT_FALSE(Contains(page.Boxes, LoadString(198)));
  const std::vector<std::string> saved = Saved();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.front(), "A/");
  EXPECT_LT(saved.size(), 8u);
}

// A file the full disk cut short is removed, and the message names it; the files before it stay.
TEST_F(MountedDestination, FileCutShortByAFullDiskIsRemovedAndNamed) {
  if (!Mount("size=512k")) GTEST_SKIP() << "cannot mount a tmpfs here";  // as above
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs.img"), false, page), 1u);
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  ASSERT_EQ(run.RemovedPartialFiles.size(), 1u);
  const std::string removed = run.RemovedPartialFiles.front();
  EXPECT_FALSE(fs::exists(destination + "/" + removed));
  // The reason in plain words, and where the files saved before it are.
  EXPECT_TRUE(Contains(page.Boxes, LoadString(244) + "\n" + removed + ": the destination is full"))
      << ::testing::PrintToString(page.Boxes);
  EXPECT_TRUE(Contains(page.Boxes, FormatString(1315, removed)));
  EXPECT_TRUE(
      Contains(page.Boxes, "The files saved so far are kept in " + run.DestinationPath + "."));
  EXPECT_FALSE(Saved().empty());
}

// Before anything is written: the most a save can write (sizes held to the volume's) against
// the destination's free space, asked with both sizes.
TEST_F(MountedDestination, SelectionLargerThanTheFreeSpaceIsAskedAbout) {
  if (!Mount("size=512k")) GTEST_SKIP() << "cannot mount a tmpfs here";  // as above
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs.img"), false, page), 1u);
  SetCheckMark(recovery.Tree.RootItem, 1);
  const std::uint64_t bytes = BytesToWrite(recovery);
  ASSERT_GT(bytes, 512u * 1024);
  const std::string question = FreeSpaceQuestion(destination, bytes).English();
  EXPECT_EQ(question.rfind("The selected data (" + FormatExactSize(bytes) +
                               ") is more than the destination has free (",
                           0),
            0u)
      << question;
  EXPECT_NE(question.find("Save anyway?"), std::string::npos);
  EXPECT_EQ(FreeSpaceQuestion(destination, 4096), "");
  EXPECT_EQ(FreeSpaceQuestion(destination + "/missing", bytes), "");  // cannot tell: not asked

  // A size claimed past the volume counts only as far as the volume reaches.
  const std::uint64_t volumeBytes = recovery.VolumeContext.Partition.TotalSectors * kSectorSize;
  RecoveredItem* claim = nullptr;
  WalkTree(recovery.Tree.RootItem, [&](RecoveredItem* item, int) {
    if (!claim && !item->IsFolder() && item->CheckMark != 0) claim = item;
    return true;
  });
  ASSERT_NE(claim, nullptr);
  const std::uint64_t before = claim->Size;
  claim->Size = std::uint64_t{1} << 40;
  EXPECT_EQ(BytesToWrite(recovery), bytes - before + volumeBytes);
}

TEST_F(MountedDestination, ReadOnlyDestinationFailsBeforeAnythingIsSaved) {
  if (!Mount("size=1m") ||
      ::mount("tmpfs", destination.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    GTEST_SKIP() << "cannot mount a read-only tmpfs here";  // not root, or a container
  }
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  ASSERT_EQ(page.Boxes.size(), 1u);
  EXPECT_NE(page.Boxes[0].find("Undelete0"), std::string::npos);
  EXPECT_NE(page.Boxes[0].find(std::strerror(EROFS)), std::string::npos);
}

// A stick that takes writes into memory and then fails to store them: an ext2 volume on a loop
// device whose backing file lies on a tmpfs far too small for it. Every write() succeeds; only a
// flush learns that the data never reached the device, and the save must not end "completed".
class FailingDeviceDestination : public MountedDestination {
 protected:
  bool Prepare() {
    if (!Mount("size=1m")) return false;
    const std::string backing = destination + "/backing";
    volume = destination + "/volume";
    const std::string script =
        "PATH=$PATH:/usr/sbin:/sbin; truncate -s 16M " + backing + " && losetup -f --show " +
        backing + " > " + destination + "/loop && mkfs.ext2 -q -N 64 $(cat " + destination +
        "/loop) && mkdir " + volume + " && mount $(cat " + destination + "/loop) " + volume;
    const bool made = std::system(("(" + script + ") >/dev/null 2>&1").c_str()) == 0;
    std::ifstream(destination + "/loop") >> loop;  // to detach, also after a failure
    if (!made) return false;
    test::ResetSaveSettings(run, volume);
    return true;
  }
  void TearDown() override {
    if (!volume.empty()) std::system(("umount " + volume + " >/dev/null 2>&1").c_str());
    if (!loop.empty()) std::system(("losetup -d " + loop + " >/dev/null 2>&1").c_str());
    MountedDestination::TearDown();
  }
  std::string volume;
  std::string loop;
};

TEST_F(FailingDeviceDestination, DataTheDeviceNeverStoredIsNotReportedSaved) {
  if (!Prepare()) GTEST_SKIP() << "cannot make a loop-mounted ext2 here";  // not root, no loop
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs.img"), false, page), 1u);
  SetCheckMark(recovery.Tree.RootItem, 1);
  ASSERT_GT(BytesToWrite(recovery), 1u << 20);  // more than the tmpfs under the device holds
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  EXPECT_FALSE(Contains(page.Boxes, LoadString(198))) << ::testing::PrintToString(page.Boxes);
  EXPECT_TRUE(Contains(page.Boxes, LoadString(244) + "\n" + std::strerror(EIO)))
      << ::testing::PrintToString(page.Boxes);
}

TEST(OutputNames, RenamesShorteningsAndUnsafeNames) {
  // A new name takes over the text after the last dot of the old one, at most three letters of it:
  // ".document" gives ".doc", "a.b.js" gives ".js".
  EXPECT_EQ(RenamedName(u"short", u"long name.document"), u"short.doc");
  EXPECT_EQ(RenamedName(u"short", u"a.b.js"), u"short.js");
  EXPECT_EQ(RenamedName(u"short", u"no extension"), u"short");
  EXPECT_EQ(ClashName(0, u"report.doc"), u"#0report.doc");
  EXPECT_EQ(ClashName(12, u"a"), u"#12a");
  const std::u16string longName = std::u16string(115, u'p') + u".jpeg";
  // The 120 units become 94 + 10 for "_TRUNCATED" + 4 for ".jpe" = 108. Without an extension the
  // result has 104, and a name of 105 units is left as it is.
  EXPECT_EQ(ShortenForDisc(longName), std::u16string(94, u'p') + u"_TRUNCATED.jpe");
  EXPECT_EQ(ShortenForDisc(std::u16string(120, u'q')), std::u16string(94, u'q') + u"_TRUNCATED");
  EXPECT_EQ(ShortenForDisc(std::u16string(105, u'r')), std::u16string(105, u'r'));
  EXPECT_EQ(OutputName(u"a/b"), "a_b");
  // Only the whole names "." and ".." mean a folder to Linux, so only they get the underscore;
  // "..." and ".hidden" are ordinary names.
  EXPECT_EQ(OutputName(u".."), "_..");
  EXPECT_EQ(OutputName(u"..."), "...");
  EXPECT_EQ(OutputName(u".hidden"), ".hidden");
}

TEST_F(SaveEngine, CreateUniqueOutputPrefixesTakenNames) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  RecoveredItem* file = AddItem(recovery, recovery.Tree.RootItem, u"photo.jpg", false, donor);
  int error = 0;
  const FolderHandle folder = FolderHandle::Open(destination, error);
  ASSERT_EQ(error, 0);
  std::string name;
  EXPECT_NE(CreateUniqueOutput(folder, *file, &name), nullptr);
  EXPECT_EQ(name, "photo.jpg");
  EXPECT_NE(CreateUniqueOutput(folder, *file, &name), nullptr);
  EXPECT_EQ(name, "#0photo.jpg");
  recovery.Tree.SetName(*file, std::u16string(254, u'n'));
  EXPECT_EQ(CreateUniqueOutput(folder, *file, &name), nullptr);
  RecoveredItem* withChild = AddItem(recovery, recovery.Tree.RootItem, u"Folder", true, donor);
  AddItem(recovery, withChild, u"x", false, donor);
  EXPECT_EQ(CreateUniqueOutput(folder, *withChild, nullptr), nullptr);
  EXPECT_TRUE(fs::is_directory(destination + "/Folder"));
}

// A file too large for an archive moves beside the save root, never over an existing file.
TEST_F(SaveEngine, UncompressedMoveNeverReplacesAFile) {
  fs::create_directories(destination + "/Undelete0/Photos");
  for (const char* name : {"big.iso", "#1big.iso"}) {
    std::ofstream(destination + "/Undelete0/Photos/" + std::string(name)) << name;
  }
  std::ofstream(destination + "/big.iso") << "theirs";
  std::ofstream(destination + "/#0big.iso") << "theirs too";
  int error = 0;
  const FolderHandle to = FolderHandle::Open(destination, error);
  const FolderHandle from = FolderHandle::Open(destination + "/Undelete0/Photos", error);
  ASSERT_EQ(error, 0);
  EXPECT_TRUE(MoveUncompressed(from, "big.iso", to, u"big.iso", 0));
  EXPECT_TRUE(MoveUncompressed(from, "#1big.iso", to, u"big.iso", 1));  // already had a prefix
  EXPECT_FALSE(MoveUncompressed(from, "gone.iso", to, u"gone.iso", 0));
  std::vector<std::string> expected = {"#0big.iso",  "#1big.iso",         "#2big.iso",
                                       "Undelete0/", "Undelete0/Photos/", "big.iso"};
  EXPECT_EQ(test::ListFolder(destination), expected);
  EXPECT_EQ(test::ReadWholeFile(destination + "/#1big.iso").size(), 7u);  // "big.iso"
  EXPECT_EQ(test::ReadWholeFile(destination + "/#2big.iso").size(), 9u);  // "#1big.iso"
  EXPECT_EQ(test::ReadWholeFile(destination + "/big.iso").size(), 6u);    // "theirs", untouched
}

TEST_F(SaveEngine, DeleteFolderTreeRemovesLinksNotWhatTheyPointAt) {
  const std::string tree = destination + "/tree";
  const std::string outside = destination + "/outside";
  fs::create_directories(tree + "/a/b");
  fs::create_directories(outside);
  std::ofstream(outside + "/precious") << "keep";
  std::ofstream(tree + "/a/b/file") << "x";
  std::ofstream(tree + "/a/kept") << "x";
  fs::create_directory_symlink(outside, tree + "/a/link");
  DeleteFolderTree(tree, [](const std::string& relative) { return relative == "a/kept"; });
  EXPECT_EQ(test::ListFolder(destination),
            (std::vector<std::string>{"outside/", "outside/precious", "tree/", "tree/a/",
                                      "tree/a/kept"}));
  DeleteFolderTree(tree);
  EXPECT_EQ(test::ListFolder(destination),
            (std::vector<std::string>{"outside/", "outside/precious"}));
}

}  // namespace
}  // namespace velmora
