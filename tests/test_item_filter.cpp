// The item filter (types, sizes, times, conditions, names), ticking what it shows, and the
// report of a save.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "output/save_engine.h"
#include "output/save_report.h"
#include "presentation/string_table.h"
#include "save_test_support.h"
#include "volume/item_filter.h"
#include "volume/tree_selection.h"
#include "volume/utf8_conversion.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// FILETIME counts units of 100 ns, so a second is 10,000,000 of them and a day is 864,000,000,000.
constexpr std::uint64_t kDay = 86400ull * 10000000ull;

// value() throws when the text is refused, so a mistyped date in a test fails there instead of
// being compared as some other time.
std::uint64_t Date(const char* text) { return ParseDateText(text).value(); }

// Ten files in three folders, with several values placed exactly on a limit that the cases use:
// backup.tar.gz has 10240 bytes, Budget.xlsx is dated at the start of the tested period and
// clip.mov at its end. Changing a value here can move a file in or out of several expected lists.
class FilterTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is made by hand because Add needs a parent to link the new item under.
    tree.RootItem = tree.NewItem();
    tree.RootItem->Flags = InUse | Folder;
    RecoveredItem* photos = Add(tree.RootItem, u"Photos", 0, true);
    RecoveredItem* work = Add(tree.RootItem, u"Work", 0, true);
    RecoveredItem* deep = Add(work, u"Old", 0, true);
    Add(photos, u"Beach.JPG", 200000, false, Date("2026-03-01"), ItemCondition::Intact);
    // One minute before 2026-01-01, to fall just short of the lower date limit; its 5000 bytes sit
    // exactly on a size limit.
    Add(photos, u"Cat.png", 5000, false, Date("2025-12-31 23:59"), ItemCondition::Partial);
    Add(photos, u"clip.mov", 9000000, false, Date("2026-02-01"), ItemCondition::Intact);
    Add(work, u"Budget.xlsx", 30000, false, Date("2026-01-01"), ItemCondition::Intact);
    // The time 0 stands for an unknown modification time, which must fail a filter with date
    // limits.
    Add(work, u"Talk.pptx", 700000, false, 0, ItemCondition::Overwritten);
    Add(work, u"letter.docx", 12000, false, Date("2026-01-15"), ItemCondition::Intact);
    Add(deep, u"mail.eml", 800, false, Date("2024-05-05"), ItemCondition::Unknown);
    Add(deep, u"backup.tar.gz", 10240, false, Date("2026-01-10"), ItemCondition::Intact);
    Add(deep, u"song.mp3", 4000000, false, Date("2026-01-10"), ItemCondition::Live);
    Add(deep, u"README", 10, false, Date("2026-01-10"), ItemCondition::Intact);
  }

  // Links a new item under parent, which must not be null. The condition is ignored for folders,
  // and a file given no time gets 0, the unknown one.
  RecoveredItem* Add(RecoveredItem* parent, std::u16string_view name, std::uint64_t size,
                     bool folder, std::uint64_t modified = 0,
                     ItemCondition condition = ItemCondition::Unknown) {
    RecoveredItem* item = tree.NewItem();
    tree.SetName(*item, name);
    item->Flags = folder ? Folder : 0;
    item->Size = size;
    item->ModifiedTime = modified;
    if (!folder) item->SetCondition(condition);
    item->Parent = parent;
    // Appended, so the sibling order is the order of the calls.
    RecoveredItem** link = &parent->FirstChild;
    while (*link) link = &(*link)->NextSibling;
    *link = item;
    return item;
  }

  // Runs the filter over a fresh index of the tree and returns the names alone, so two files of
  // the same name in different folders could not be told apart.
  std::vector<std::string> Names(const ItemFilter& filter) {
    const TreeIndex index(tree.RootItem);
    std::vector<std::string> names;
    for (const FilteredFile& file : CollectMatches(index, filter)) {
      names.push_back(ToUtf8(file.Item->Name));
    }
    // The order is by bytes, capitals before small letters: README, Talk.pptx, backup.tar.gz. The
    // expected lists must be written in that order.
    std::sort(names.begin(), names.end());
    return names;
  }

  RecoveredTree tree;
};

TEST_F(FilterTree, EachCriterionAndTheirCombinationsSelectTheRightFiles) {
  struct Case {
    const char* what;
    ItemFilter filter;
    std::vector<std::string> expected;
  };
  // Starts from a default filter and applies one change, so each case sets just the criteria it
  // names and the rest stay unset.
  const auto with = [](auto change) {
    ItemFilter filter;
    change(filter);
    return filter;
  };
  const std::vector<Case> cases = {
      {"nothing set: every file, no folder",
       {},
       {"Beach.JPG", "Budget.xlsx", "Cat.png", "README", "Talk.pptx", "backup.tar.gz", "clip.mov",
        "letter.docx", "mail.eml", "song.mp3"}},
      {"pictures by extension, without regard to case",
       with([](ItemFilter& f) { f.Categories = CategoryBit(TypeCategory::Pictures); }),
       {"Beach.JPG", "Cat.png"}},
      {"documents, spreadsheets, presentations",
       with([](ItemFilter& f) {
         f.Categories = CategoryBit(TypeCategory::Documents) |
                        CategoryBit(TypeCategory::Spreadsheets) |
                        CategoryBit(TypeCategory::Presentations);
       }),
       {"Budget.xlsx", "Talk.pptx", "letter.docx"}},
      {"archives by the last extension, e-mail, audio, video, other",
       with([](ItemFilter& f) {
         // README has no extension and lands in Other; backup.tar.gz is judged by gz, not by tar.
         f.Categories = CategoryBit(TypeCategory::Archives) | CategoryBit(TypeCategory::EMail) |
                        CategoryBit(TypeCategory::Audio) | CategoryBit(TypeCategory::Video) |
                        CategoryBit(TypeCategory::Other);
       }),
       {"README", "backup.tar.gz", "clip.mov", "mail.eml", "song.mp3"}},
      {"size at least 10K, both ends included",
       with([](ItemFilter& f) { f.MinSize = 10240; }),
       {"Beach.JPG", "Budget.xlsx", "Talk.pptx", "backup.tar.gz", "clip.mov", "letter.docx",
        "song.mp3"}},
      {"size between 5000 and 12000, both included",
       with([](ItemFilter& f) {
         // Cat.png with 5000 bytes and letter.docx with 12000 lie on the two limits; making either
         // comparison strict would drop one of them.
         f.MinSize = 5000;
         f.MaxSize = 12000;
       }),
       {"Cat.png", "backup.tar.gz", "letter.docx"}},
      {"modified from 2026-01-01 (included) to 2026-02-01 (excluded); unknown times fail",
       with([](ItemFilter& f) {
         // Budget.xlsx, dated exactly at the start, is in; clip.mov, dated exactly at the end, is
         // out. Talk.pptx has time 0 and is out as well.
         f.ModifiedFrom = Date("2026-01-01");
         f.ModifiedUntil = Date("2026-02-01");
       }),
       {"Budget.xlsx", "README", "backup.tar.gz", "letter.docx", "song.mp3"}},
      {"only intact",
       with([](ItemFilter& f) { f.Conditions = ConditionBit(ItemCondition::Intact); }),
       {"Beach.JPG", "Budget.xlsx", "README", "backup.tar.gz", "clip.mov", "letter.docx"}},
      {"partial or unknown",
       with([](ItemFilter& f) {
         // Bits within one mask are alternatives. The live song.mp3 and the overwritten Talk.pptx
         // match neither bit.
         f.Conditions = ConditionBit(ItemCondition::Partial) | ConditionBit(ItemCondition::Unknown);
       }),
       {"Cat.png", "mail.eml"}},
      {"Find's pattern, without case",
       with([](ItemFilter& f) { f.NamePattern = u"b*"; }),
       {"Beach.JPG", "Budget.xlsx", "backup.tar.gz"}},
      {"Find's pattern with case",
       with([](ItemFilter& f) {
         f.NamePattern = u"b*";
         f.MatchCase = true;
       }),
       {"backup.tar.gz"}},
      {"all at once",
       with([](ItemFilter& f) {
         // Different criteria must all hold. The two categories admit Beach.JPG, Cat.png and
         // letter.docx; Cat.png then drops out, being too small, partial and too old.
         f.Categories = CategoryBit(TypeCategory::Pictures) | CategoryBit(TypeCategory::Documents);
         f.MinSize = 10240;
         f.Conditions = ConditionBit(ItemCondition::Intact);
         f.ModifiedFrom = Date("2026-01-01");
       }),
       {"Beach.JPG", "letter.docx"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(c.filter), c.expected) << c.what;
    // Ten is the number of files in the tree, and here the unset filter alone selects them all. A
    // new case whose criteria happen to match all ten would break this shortcut, although its
    // filter is active.
    EXPECT_EQ(c.filter.Active(), c.expected.size() != 10) << c.what;
  }
}

// Where a content check was computed it decides: bytes that are not of the promised format are
// "other", and a container takes the extension's category when the name gives one of its own.
TEST(ItemCategory, TheContentCheckDecidesWhereOneWasComputed) {
  RecoveredTree tree;
  // One item is renamed for each case; the checked format is passed beside it, so nothing has to
  // be scanned.
  RecoveredItem* item = tree.NewItem();
  struct Case {
    std::u16string name;
    std::optional<CheckedFormat> checked;
    TypeCategory expected;
  };
  // The flag in CheckedFormat tells whether the content fits the format: with false, photo.jpg
  // becomes Other despite its name. With true, a Png named photo.dat is still a picture, while
  // Zip, Riff or Ogg leave the choice to the extension.
  const std::vector<Case> cases = {
      {u"photo.jpg", std::nullopt, TypeCategory::Pictures},
      {u"photo.jpg", CheckedFormat{ContentFormat::Jpeg, false}, TypeCategory::Other},
      {u"photo.dat", CheckedFormat{ContentFormat::Png, true}, TypeCategory::Pictures},
      {u"report.docx", CheckedFormat{ContentFormat::Zip, true}, TypeCategory::Documents},
      {u"sheet.xlsx", CheckedFormat{ContentFormat::Zip, true}, TypeCategory::Spreadsheets},
      {u"stuff.zip", CheckedFormat{ContentFormat::Zip, true}, TypeCategory::Archives},
      {u"movie.avi", CheckedFormat{ContentFormat::Riff, true}, TypeCategory::Video},
      {u"sound.wav", CheckedFormat{ContentFormat::Riff, true}, TypeCategory::Audio},
      {u"clip.mp4", CheckedFormat{ContentFormat::IsoMedia, true}, TypeCategory::Video},
      {u"notes.csv", CheckedFormat{ContentFormat::Text, true}, TypeCategory::Spreadsheets},
      {u"notes.log", CheckedFormat{ContentFormat::Text, true}, TypeCategory::Documents},
      {u"film.ogv", CheckedFormat{ContentFormat::Ogg, true}, TypeCategory::Video},
      {u"tune.ogg", CheckedFormat{ContentFormat::Ogg, true}, TypeCategory::Audio},
      {u"tune.bin", CheckedFormat{ContentFormat::Flac, true}, TypeCategory::Audio},
      {u"letter.rtf", CheckedFormat{ContentFormat::Rtf, true}, TypeCategory::Documents},
      {u"packed.7z", CheckedFormat{ContentFormat::SevenZip, true}, TypeCategory::Archives},
      {u"old.xls", CheckedFormat{ContentFormat::CompoundFile, true}, TypeCategory::Spreadsheets},
      {u"mail.msg", CheckedFormat{ContentFormat::CompoundFile, true}, TypeCategory::EMail},
      {u"noextension", std::nullopt, TypeCategory::Other},
      {u"archive.TAR.GZ", std::nullopt, TypeCategory::Archives},
  };
  for (const Case& c : cases) {
    tree.SetName(*item, c.name);
    EXPECT_EQ(CategoryOf(*item, c.checked), c.expected) << ToUtf8(c.name);
  }
  // The filter asks its lookup.
  tree.SetName(*item, u"photo.jpg");
  ItemFilter filter;
  // No lookup is set yet, so the extension decides and photo.jpg passes as a picture.
  filter.Categories = CategoryBit(TypeCategory::Pictures);
  EXPECT_TRUE(filter.Matches(*item));
  // The same item now fails, because the lookup reports a failed check and its category turns to
  // Other.
  filter.Checked = [](const RecoveredItem&) {
    return std::optional<CheckedFormat>(CheckedFormat{ContentFormat::Jpeg, false});
  };
  EXPECT_FALSE(filter.Matches(*item));
}

TEST(FilterTexts, SizesDatesAndKeywordsParseOrAreRefused) {
  // The suffixes are powers of 1024 in either case: 10K is 10 * 1024 = 10240 and 3m is 3 *
  // 1048576.
  EXPECT_EQ(ParseSizeText("10K"), 10240u);
  EXPECT_EQ(ParseSizeText("3m"), 3u << 20);
  EXPECT_EQ(ParseSizeText("2G"), 2ull << 30);
  EXPECT_EQ(ParseSizeText("512"), 512u);
  // The two long numbers cover both ways to overflow 64 bits: twenty nines do not fit by
  // themselves, while 20000000 fits until the T multiplies it past about 1.8e19.
  for (const char* wrong : {"", "K", "10Q", "-1", "1.5M", "99999999999999999999", "20000000T"}) {
    EXPECT_FALSE(ParseSizeText(wrong)) << wrong;
  }
  // FILETIME of 1970-01-01 is 116444736000000000.
  EXPECT_EQ(ParseDateText("1970-01-01"), 116444736000000000ull);
  EXPECT_EQ(*ParseDateText("1970-01-02") - *ParseDateText("1970-01-01"), kDay);
  // One minute is 60 * 10,000,000 = 600,000,000 units.
  EXPECT_EQ(*ParseDateText("2026-01-01 00:01") - *ParseDateText("2026-01-01"), 600000000u);
  EXPECT_EQ(ParseDateText("2026-01-01T10:11:12"), ParseDateText("2026-01-01 10:11:12"));
  // Besides days, months and hours that do not exist, this refuses a two-digit year, trailing
  // text, and 1500, which lies before FILETIME's start in 1601.
  for (const char* wrong :
       {"2026-02-30", "2026-13-01", "26-01-01", "2026-01-01 25:00", "2026-01-01x", "1500-01-01"}) {
    EXPECT_FALSE(ParseDateText(wrong)) << wrong;
  }
  // Walks the categories by number, so their values must run from 0 without gaps. Two categories
  // sharing a keyword would fail here, since the way back could give just one of them.
  for (int k = 0; k < kTypeCategoryCount; ++k) {
    const auto category = static_cast<TypeCategory>(k);
    EXPECT_EQ(TypeCategoryFromKeyword(TypeCategoryKeyword(category)), category);
  }
  EXPECT_FALSE(TypeCategoryFromKeyword("Pictures"));
  EXPECT_EQ(ConditionFromKeyword("intact"), ItemCondition::Intact);
  EXPECT_FALSE(ConditionFromKeyword("fine"));
}

// Ticking the files of a flat list across folders leaves the marks, the folder states and the
// counts the found page's own list ticks give, one folder at a time.
TEST(MarkFiles, AgreesWithTickingEachFileInItsFolderList) {
  // Two separate scans of the same image, so that each way of ticking works on its own tree and
  // the results can be compared.
  Recovery flat;
  Recovery listed;
  test::RecordingPage page;
  for (Recovery* r : {&flat, &listed}) {
    ASSERT_EQ(test::ScanImage(*r, test::FixturePath("ntfs.img"), false, page), 1u);
  }
  TreeIndex flatIndex(flat.Tree.RootItem);
  TreeIndex listedIndex(listed.Tree.RootItem);
  ASSERT_EQ(flatIndex.NodeCount(), listedIndex.NodeCount());
  // Guards against an image with so few folders that the comparison would prove little.
  ASSERT_GT(flatIndex.NodeCount(), 3u);
  // Works on the listed tree's index and totals; the flat tree is changed through MarkFiles alone.
  TreeSelection listTicks(listedIndex, listed.Tree.Totals);

  // Marks are not reset between patterns, so each starts from what the last one left. After "*"
  // has ticked all files, "c*" clears some of them and leaves folders partly ticked; the second
  // "*.txt" starts from a fully ticked tree, unlike the first.
  for (const char16_t* pattern : {u"*.txt", u"*", u"c*", u"*.bin", u"*.txt"}) {
    for (const std::uint8_t mark : {1, 0, 1}) {
      ItemFilter filter;
      filter.NamePattern = pattern;
      const auto flatFiles = CollectMatches(flatIndex, filter);
      const auto listedFiles = CollectMatches(listedIndex, filter);
      ASSERT_EQ(flatFiles.size(), listedFiles.size());
      MarkFiles(flatIndex, flat.Tree.Totals, flatFiles, mark);
      for (const FilteredFile& file : listedFiles) {
        // TickListItem is not told which mark is wanted, so files that already have it are
        // skipped; otherwise the tick could turn them the wrong way.
        if (file.Item->CheckMark != mark) listTicks.TickListItem(file.FolderNode, file.Item);
      }
      // Nodes and children are paired by position, which relies on both scans giving the same
      // order. The sizes are asserted before b[k] is read.
      for (std::uint32_t node = 0; node < flatIndex.NodeCount(); ++node) {
        EXPECT_EQ(flatIndex.Node(node).state, listedIndex.Node(node).state) << node;
        const auto a = flatIndex.Children(node);
        const auto b = listedIndex.Children(node);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
          EXPECT_EQ(a[k]->CheckMark, b[k]->CheckMark) << ToUtf8(a[k]->Name);
        }
      }
      // The totals are compared apart from the marks, as a count could drift, say by counting an
      // already ticked file again, while the marks still agree.
      EXPECT_EQ(flat.Tree.Totals.SelectedFiles, listed.Tree.Totals.SelectedFiles);
      EXPECT_EQ(flat.Tree.Totals.SelectedFolders, listed.Tree.Totals.SelectedFolders);
      EXPECT_EQ(flat.Tree.Totals.SelectedBytes, listed.Tree.Totals.SelectedBytes);
    }
  }
}

TEST(CsvField, QuotesWhatNeedsItAndKeepsFormulasText) {
  // A leading =, +, - or @ gets an apostrophe and quotes, so -rf becomes "'-rf". The same signs
  // further in, as in a=b or Folder/=x, change nothing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain name.txt", "plain name.txt"},
      {"", ""},
      {"a,b.txt", "\"a,b.txt\""},
      {"say \"hi\".txt", "\"say \"\"hi\"\".txt\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"=SUM(A1).txt", "\"'=SUM(A1).txt\""},
      {"+1.txt", "\"'+1.txt\""},
      {"-rf", "\"'-rf\""},
      {"@home", "\"'@home\""},
      {"a=b", "a=b"},
      {"Folder/=x", "Folder/=x"},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

// A minimal CSV reader for the report: quoted fields with doubled quotes and line breaks.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Starts with one empty row so that rows.back() is valid from the first character.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Must be tested before the lone quote: a doubled quote stands for one quote and keeps the
      // field open, and ++i steps over the second.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      // A moved-from string has no specified content, so it is cleared before the next field.
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // A row is complete at its CRLF. A blank line yields a row with one empty field, not an
      // empty row.
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field.push_back(c);
    }
  }
  // The final CRLF has opened a row that never got a field.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string ReadText(const std::string& path) {
  // Binary mode keeps the CRLF line ends that the tests search for. A file that cannot be opened
  // gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class SaveReport : public ::testing::Test {
 protected:
  void SetUp() override {
    destination = test::MakeTempFolder();
    ASSERT_FALSE(destination.empty());
    test::ResetSaveSettings(run, destination);
    // Set after the reset, so that the reset cannot undo it.
    run.Settings.WriteReport = 1;
  }
  void TearDown() override {
    // The unmount has to come first: a mount point cannot be removed, and remove_all would throw.
    // TearDown also runs after a skipped or failed test.
    if (mounted) ::umount(destination.c_str());
    fs::remove_all(destination);
  }
  // Every row of the report by its path in the tree.
  std::map<std::string, std::vector<std::string>> Rows(const std::string& path) {
    const auto rows = ReadCsv(ReadText(path));
    std::map<std::string, std::vector<std::string>> byPath;
    // Row 0 holds the headings. The loop stops at the first row without nine columns, which keeps
    // the totals, such as "Files saved,2", out of the map.
    for (std::size_t k = 1; k < rows.size() && rows[k].size() == 9; ++k)
      byPath[rows[k][0]] = rows[k];
    return byPath;
  }
  std::string destination;
  Recovery recovery;
  test::RecordingPage page;
  SaveRun run;
  bool mounted = false;
};

// The report lies beside Undelete<n>, named after it; its SHA-256 are those of the saved files,
// names that need quoting come back whole, and the totals add up.
TEST_F(SaveReport, ListsEverySavedFileWithTheHashOfWhatWasWritten) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  // The names hold a comma, quotes, a line break and a leading =, so each reason for quoting
  // passes through a real save.
  RecoveredItem* folder = test::AddItem(recovery, recovery.Tree.RootItem, u"a, \"b\"", true, donor);
  test::AddItem(recovery, folder, u"two\nlines.txt", false, donor);
  test::AddItem(recovery, recovery.Tree.RootItem, u"=cmd|' /C calc'!A0.txt", false, donor);
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  ASSERT_EQ(run.ReportFile, destination + "/Undelete0-report.csv");
  EXPECT_FALSE(fs::exists(destination + "/Undelete0/Undelete0-report.csv"));
  const std::string text = ReadText(run.ReportFile);
  // Quoted and kept as text in a spreadsheet.
  EXPECT_NE(text.find("\"'=cmd|' /C calc'!A0.txt\""), std::string::npos) << text;
  auto rows = Rows(run.ReportFile);
  ASSERT_EQ(rows.size(), 2u) << text;
  for (const auto& [treePath, row] : rows) {
    // Column 1 is the saved path relative to the destination, so it can differ from the tree path
    // in column 0.
    const std::string saved = destination + "/" + row[1];
    ASSERT_TRUE(fs::exists(saved)) << saved;
    EXPECT_EQ(row[6], test::Sha256Hex(test::ReadWholeFile(saved))) << treePath;
    EXPECT_EQ(row[2], std::to_string(fs::file_size(saved)));
    EXPECT_EQ(row[7], "yes");
    EXPECT_EQ(row[8], "saved");
    EXPECT_EQ(row[5], "valid");  // README.TXT's bytes are text
  }
  EXPECT_TRUE(rows.contains("a, \"b\"/two\nlines.txt"));
  // ReadCsv undoes the quoting but not the apostrophe, which is part of the field and therefore of
  // the key.
  EXPECT_TRUE(rows.contains("'=cmd|' /C calc'!A0.txt"));
  // The line ends on both sides make this match a whole line, so "Files saved,20" would not pass.
  EXPECT_NE(text.find("\r\nFiles saved,2\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSave completed,yes\r\n"), std::string::npos);

  // The next save's report does not replace this one.
  SaveRun next = run.Next();
  ASSERT_EQ(test::SaveEverything(recovery, page, next), 1u);
  EXPECT_EQ(next.ReportFile, destination + "/Undelete1-report.csv");
}

// On a real volume the hashes match what sha256sum reads back, file by file.
TEST_F(SaveReport, HashesOfAScannedVolumeMatchTheSavedFiles) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs.img"), false, page), 1u);
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  const auto rows = Rows(run.ReportFile);
  // Without this, an empty or unreadable report would pass, as the loop below would have nothing
  // to check.
  ASSERT_GE(rows.size(), 10u);
  for (const auto& [treePath, row] : rows) {
    EXPECT_EQ(row[6], test::Sha256Hex(test::ReadWholeFile(destination + "/" + row[1]))) << treePath;
  }
}

// A full destination: the file cut short is listed as removed, the others with their hashes,
// and the save as not completed.
TEST_F(SaveReport, AFailingDestinationLeavesATruthfulReport) {
  // 512 KB is meant to be too little for the files of the image, so that the save runs out of room
  // midway.
  mounted = ::mount("tmpfs", destination.c_str(), "tmpfs", 0, "size=512k") == 0;
  if (!mounted) GTEST_SKIP() << "cannot mount a tmpfs here";  // not root, or a container
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("ntfs.img"), false, page), 1u);
  EXPECT_EQ(test::SaveEverything(recovery, page, run), 0u);
  ASSERT_EQ(run.RemovedPartialFiles.size(), 1u);
  // The report goes to the same full volume, so either outcome is accepted: a message that names
  // the report's path, or a report that must then be truthful.
  if (run.ReportFile.empty()) {
    // No room left even for the report: the user is told.
    EXPECT_TRUE(std::any_of(page.Boxes.begin(), page.Boxes.end(), [&](const std::string& box) {
      return box.starts_with(FormatString(1610, SaveReportPath(run)));
    }));
    return;
  }
  const std::string text = ReadText(run.ReportFile);
  std::size_t removed = 0;
  for (const auto& [treePath, row] : Rows(run.ReportFile)) {
    if (row[8] == "saved") {
      EXPECT_EQ(row[6], test::Sha256Hex(test::ReadWholeFile(destination + "/" + row[1])));
    } else {
      ++removed;
      // A removed file keeps its row but has neither a saved path nor a hash, since nothing is
      // left on disk to compare with.
      EXPECT_EQ(row[1], "");
      EXPECT_EQ(row[6], "");
      EXPECT_FALSE(fs::exists(destination + "/" + run.RemovedPartialFiles.front()));
    }
  }
  EXPECT_EQ(removed, 1u);
  EXPECT_NE(text.find("\r\nFiles removed,1\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSave completed,no\r\n"), std::string::npos);
}

// A report that cannot be written, or would go inside the saved folder, is said so.
TEST_F(SaveReport, AReportThatCannotBeWrittenIsSaidSo) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), false, page), 1u);
  // The folder does not exist, so the report cannot be created. The save itself must still
  // succeed, with ReportFile left empty.
  run.Settings.ReportPath = destination + "/missing folder/report.csv";
  ASSERT_EQ(test::SaveEverything(recovery, page, run), 1u);
  EXPECT_EQ(run.ReportFile, "");
  EXPECT_TRUE(std::any_of(page.Boxes.begin(), page.Boxes.end(), [&](const std::string& box) {
    return box.starts_with(FormatString(1610, run.Settings.ReportPath));
  })) << ::testing::PrintToString(page.Boxes);

  // Drops the messages of the first save, so that the last check sees those of the second alone.
  page.Clear();
  SaveRun inside = run.Next();
  // The first save took Undelete0, so this one writes to Undelete1 and the path lies inside its
  // own output.
  inside.Settings.ReportPath = destination + "/Undelete1/report.csv";
  ASSERT_EQ(test::SaveEverything(recovery, page, inside), 1u);
  EXPECT_EQ(inside.ReportFile, "");
  EXPECT_FALSE(fs::exists(inside.Settings.ReportPath));
  EXPECT_TRUE(std::any_of(page.Boxes.begin(), page.Boxes.end(), [&](const std::string& box) {
    return box.find(LoadString(1611)) != std::string::npos;
  })) << ::testing::PrintToString(page.Boxes);
}

}  // namespace
}  // namespace velmora
