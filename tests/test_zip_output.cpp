// ZIP output: the size accounting, stored and deflated entries, archives checked by unzip,
// working copies removed only when their archive was written, numbering across saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "output/save_run.h"
#include "output/zip_output.h"
#include "presentation/string_table.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::AddItem;

TEST(ArchiveAccounting, LimitsByBytesAndEntries) {
  EXPECT_EQ(ArchiveLimit, 4080218931ULL);
  // 3,000,000,000 bytes go into the current archive; 2,000,000,000 more would cross the limit.
  EXPECT_FALSE(StartsNewArchive(0, 0, 3000000000ULL));
  EXPECT_TRUE(StartsNewArchive(3000000000ULL, 1, 2000000000ULL));
  EXPECT_FALSE(StartsNewArchive(0, 0, 2000000000ULL));  // the new archive then counts only it
  // A file of exactly the limit is packed; one byte more is not (the save asks instead).
  EXPECT_TRUE(FitsInArchive(4080218931ULL));
  EXPECT_FALSE(StartsNewArchive(0, 0, 4080218931ULL));
  EXPECT_FALSE(FitsInArchive(4080218932ULL));
  EXPECT_FALSE(StartsNewArchive(4080218930ULL, 1, 1));
  EXPECT_TRUE(StartsNewArchive(4080218931ULL, 1, 1));
  // The classic end record counts entries in 16 bits.
  EXPECT_FALSE(StartsNewArchive(0, 65533, 1));
  EXPECT_TRUE(StartsNewArchive(0, 65534, 1));
}

TEST(ArchiveAccounting, StoredSuffixesAndArchiveNames) {
  for (const char* stored : {"a.tar.GZ", "x.Z", "b.zip", "c.ZOO", "d.arc", "e.lzh", "f.arj",
                             "g.tgz", "Undelete0/dir.txt/h.gz"}) {
    EXPECT_TRUE(IsStoredEntry(stored)) << stored;
  }
  for (const char* deflated : {"a.gz.txt", "plain", "Undelete0/x.zip/file", "a.gzip", "zip"}) {
    EXPECT_FALSE(IsStoredEntry(deflated)) << deflated;
  }
  const ArchiveWriter archives;
  EXPECT_EQ(archives.ArchivePath("/mnt/e/Undelete0", 1), "/mnt/e/Undelete01.zip");
  EXPECT_EQ(archives.ArchivePath("/mnt/e/Undelete1", 2), "/mnt/e/Undelete12.zip");
}

bool HaveUnzip() { return test::HaveOracles({"unzip"}); }

struct Entry {
  std::string Bytes;
  std::uint16_t Method = 0;
};

std::map<std::string, Entry> ReadArchive(const std::string& path) {
  std::map<std::string, Entry> entries;
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    Entry entry;
    entry.Method = st.comp_method;
    entry.Bytes.resize(st.size);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (file) {
      zip_fread(file, entry.Bytes.data(), st.size);
      zip_fclose(file);
    }
    entries[st.name] = entry;
  }
  zip_discard(archive);
  return entries;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts) {
    if (t.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ZipOutput : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override {
    destination = test::MakeTempFolder();
    plain = test::MakeTempFolder();
    ASSERT_FALSE(destination.empty());
    test::ResetSaveSettings(run, destination);
  }
  void TearDown() override {
    CloseVolume(recovery);
    fs::remove_all(destination);
    fs::remove_all(plain);
  }
  std::vector<std::string> Archives() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(destination)) {
      if (entry.path().extension() == ".zip") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::uint32_t SaveCompressed() {
    run.Settings.CompressOutput = 1;
    return test::SaveEverything(recovery, page, run);
  }
  std::string destination;
  std::string plain;
  test::RecordingPage page;
  SaveRun run;
};

// The same selection saved plainly and compressed: every entry holds the plain file's bytes
// under its path relative to the destination, and only the archives are left.
TEST_F(ZipOutput, ArchivesHoldEveryRecoveredFileAndReplaceTheWorkingCopies) {
  for (const char* image : {"fat16.img", "fat32.img"}) {
    SCOPED_TRACE(image);
    ASSERT_EQ(test::ScanImage(recovery, test::FixturePath(image), false, page), 1u);
    test::ResetSaveSettings(run, plain);
    ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
    test::ResetSaveSettings(run, destination);
    const std::uint32_t first = run.Archives.ArchiveNumber + 1;
    page.Clear();
    ASSERT_EQ(SaveCompressed(), 1u);
    EXPECT_EQ(run.Settings.CompressOutput, 0u);
    EXPECT_NE(std::find(page.Boxes.begin(), page.Boxes.end(), LoadString(257)), page.Boxes.end());
    const std::string archive = "Undelete0" + std::to_string(first) + ".zip";
    ASSERT_EQ(Archives(), std::vector<std::string>{archive});
    EXPECT_FALSE(fs::exists(destination + "/Undelete0"));  // the working copies are gone
    if (HaveUnzip()) {
      EXPECT_EQ(std::system(("unzip -tq '" + destination + "/" + archive + "' >/dev/null").c_str()),
                0);
    }
    const auto entries = ReadArchive(destination + "/" + archive);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(plain)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      const std::string name = fs::relative(entry.path(), plain).string();
      SCOPED_TRACE(name);
      ASSERT_EQ(entries.count(name), 1u);
      EXPECT_EQ(entries.at(name).Bytes, ReadText(entry.path()));
    }
    EXPECT_EQ(entries.size(), files);
    EXPECT_GT(files, 5u);
    fs::remove_all(destination + "/" + archive);
    fs::remove_all(plain + "/Undelete0");
  }
}

TEST_F(ZipOutput, PackedSuffixesAreStoredAndNamesStayRelative) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  AddItem(recovery, recovery.Tree.RootItem, u"a.tar.GZ", false, donor);
  AddItem(recovery, recovery.Tree.RootItem, u"a.gz.txt", false, donor);
  RecoveredItem* folder = AddItem(recovery, recovery.Tree.RootItem, u"..", true, donor);
  AddItem(recovery, folder, u"\u00e9t\u00e9.zip", false, donor);
  AddItem(recovery, folder, u"/abs", false, donor);
  const std::uint32_t k = run.Archives.ArchiveNumber + 1;
  ASSERT_EQ(SaveCompressed(), 1u);
  const auto entries = ReadArchive(destination + "/Undelete0" + std::to_string(k) + ".zip");
  std::map<std::string, std::uint16_t> methods;
  for (const auto& [name, entry] : entries) methods[name] = entry.Method;
  EXPECT_EQ(methods,
            (std::map<std::string, std::uint16_t>{{"Undelete0/a.tar.GZ", ZIP_CM_STORE},
                                                  {"Undelete0/a.gz.txt", ZIP_CM_DEFLATE},
                                                  {"Undelete0/_../\u00e9t\u00e9.zip", ZIP_CM_STORE},
                                                  {"Undelete0/_../_abs", ZIP_CM_DEFLATE}}));
  if (HaveUnzip()) {
    EXPECT_EQ(std::system(("unzip -tq '" + destination + "/Undelete0" + std::to_string(k) +
                           ".zip' >/dev/null")
                              .c_str()),
              0);
  }
}

// Numbers go on across the saves of a run and pass over archives that exist.
// Archive numbers go on across the saves of one run; a save root's number is never one that an
// archive already there carries (a compressed save removes its folder), so the archives of two
// saves never look like parts of one.
TEST_F(ZipOutput, NumberingContinuesAcrossSavesAndNoSaveRootSharesANumberWithAnArchive) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  const std::uint32_t first = run.Archives.ArchiveNumber + 1;
  ASSERT_EQ(SaveCompressed(), 1u);
  EXPECT_EQ(run.Archives.ArchiveNumber, first);
  const std::string taken = destination + "/Undelete1" + std::to_string(first + 1) + ".zip";
  std::ofstream(taken) << "someone else's file";
  ASSERT_EQ(SaveCompressed(), 1u);
  EXPECT_EQ(run.Archives.ArchiveNumber, first + 1);
  EXPECT_EQ(ReadText(taken), "someone else's file");
  EXPECT_EQ(Archives(),
            (std::vector<std::string>{"Undelete0" + std::to_string(first) + ".zip",
                                      "Undelete1" + std::to_string(first + 1) + ".zip",
                                      "Undelete2" + std::to_string(first + 1) + ".zip"}));
}

// WM_DESTINATION_CHANGED brings its path along: the save root of a plain save, each archive of a
// packed one as it is started.
TEST_F(ZipOutput, DestinationChangedCarriesTheSaveRootOrTheArchive) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  EXPECT_EQ(page.Destinations, (std::vector<std::string>{destination + "/Undelete0"}));
  page.Destinations.clear();
  ASSERT_EQ(SaveCompressed(), 1u);
  EXPECT_EQ(page.Destinations, (std::vector<std::string>{run.Archives.ArchivePath(
                                   destination + "/Undelete1", run.Archives.ArchiveNumber)}));
}

// An archive that cannot be written: its working copies stay and the save is not a success.
// libzip refuses entry names with control characters: those files go in under safe names
// (a clash prefix when two become the same), are named in a message, and the archive holds all.
TEST_F(ZipOutput, EntryNamesLibzipRefusesGoInUnderSafeNames) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  const struct Case {
    std::u16string name;
    std::string entry;
  } cases[] = {
      {u"a.txt", "Undelete0/a.txt"},
      {u"e\x01.txt", "Undelete0/e_.txt"},
      {u"e\x02.txt", "Undelete0/#0e_.txt"},
      {u"tab\there", "Undelete0/tab\there"},  // a tab is taken as it is
      {u"z.txt", "Undelete0/z.txt"},
  };
  RecoveredItem* folder = AddItem(recovery, recovery.Tree.RootItem, u"Dir\x1b", true, donor);
  AddItem(recovery, folder, u"in.txt", false, donor);
  for (const Case& c : cases) AddItem(recovery, recovery.Tree.RootItem, c.name, false, donor);
  ASSERT_EQ(SaveCompressed(), 1u) << ::testing::PrintToString(page.Boxes);
  ASSERT_EQ(Archives(), (std::vector<std::string>{"Undelete01.zip"}));
  EXPECT_EQ(test::ListFolder(destination), (std::vector<std::string>{"Undelete01.zip"}));
  std::set<std::string> expected = {"Undelete0/Dir_/in.txt"};
  for (const Case& c : cases) expected.insert(c.entry);
  std::set<std::string> entries;
  for (const auto& [name, entry] : ReadArchive(destination + "/Undelete01.zip")) {
    entries.insert(name);
    EXPECT_EQ(test::Sha256Hex(std::vector<std::uint8_t>(entry.Bytes.begin(), entry.Bytes.end())),
              "f7ec9c81f8a06228677882db714961a4d470a05f79088a6ccc5a0a029d6d0488");
  }
  EXPECT_EQ(entries, expected);
  EXPECT_TRUE(Contains(page.Boxes, "Undelete0/e\x02.txt -> Undelete0/#0e_.txt"));
  EXPECT_EQ(run.RenamedOutputs.size(), 3u);
  if (HaveUnzip()) {
    EXPECT_EQ(std::system(("unzip -tq '" + destination + "/Undelete01.zip' >/dev/null").c_str()),
              0);
  }
}

TEST_F(ZipOutput, FailedArchiveKeepsItsWorkingCopies) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  page.OnMessage = [this](std::uint32_t message, std::uint64_t, std::uint64_t) {
    if (message != WM_DESTINATION_CHANGED) return;
    // A folder where the archive should go makes writing it fail at the end.
    const std::string archive = page.Destinations.back();
    ::unlink(archive.c_str());
    ::mkdir(archive.c_str(), 0755);
  };
  EXPECT_EQ(SaveCompressed(), 0u);
  bool told = false;
  for (const auto& box : page.Boxes) told = told || box.find(LoadString(186)) != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_EQ(std::find(page.Boxes.begin(), page.Boxes.end(), LoadString(257)), page.Boxes.end());
  ASSERT_TRUE(fs::exists(destination + "/Undelete0"));
  EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(destination + "/Undelete0/Three Clusters.bin")),
            "aaf784dc9b8133da33e3e6ad80c62a9a77fc24cf12929db404a17878fe5c740e");
}

}  // namespace
}  // namespace velmora
