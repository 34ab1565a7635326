// list and recover with the filter options: what list shows is what recover saves, and the
// report recover writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "save_test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::RunCli;

// The files (not folders) of a list --json output, by path, sorted.
std::vector<std::string> ListedFiles(const std::string& json) {
  std::vector<std::string> files;
  std::istringstream lines(json);
  for (std::string line; std::getline(lines, line);) {
    // Each item is one JSON object on one line, so a plain text search is enough to tell files
    // from folders.
    if (line.find("\"folder\": false") == std::string::npos) continue;
    // The 9 is the length of the searched text, quotes and space included, so start is the first
    // character of the path. The path runs to the next quote, so this reads only names that hold
    // no quote themselves.
    const std::size_t start = line.find("\"path\": \"") + 9;
    files.push_back(line.substr(start, line.find('"', start) - start));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> SavedFiles(const std::string& root) {
  std::vector<std::string> files;
  for (const std::string& path : test::ListFolder(root)) {
    // Paths ending in a slash are folders. They are dropped here as ListedFiles drops them, so
    // that the two sorted lists can be compared for equality.
    if (!path.ends_with('/')) files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CliFilter, ListShowsTheMatchingFilesAndTheFoldersThatLeadToThem) {
  const test::CliResult run =
      RunCli("list " + test::FixturePath("found.img") + " --type pictures,documents --min-size 1K");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  std::vector<std::string> names;
  std::istringstream lines(run.Out);
  // The text before the first tab is the name with its indentation, which is kept because it shows
  // the depth in the tree.
  for (std::string line; std::getline(lines, line);)
    names.push_back(line.substr(0, line.find('\t')));
  // The names stay in the order printed, so this checks the nesting as well as the choice: two
  // spaces put the four files under Pictures/.
  EXPECT_EQ(names, (std::vector<std::string>{"Pictures/", "  Report.pdf", "  Broken.png",
                                             "  Lake.jpg", "  Garden.png"}));
  EXPECT_NE(run.Err.find("4 file(s) and 1 folder(s) found."), std::string::npos) << run.Err;
}

// For each set of options, on several fixture images: recover saves exactly the files list
// shows.
TEST(CliFilter, RecoverSavesExactlyWhatListShows) {
  struct Case {
    const char* image;
    const char* options;
    std::size_t atLeast;  // files list must show, so the case means something
  };
  const Case cases[] = {
      {"found.img", "--type pictures --condition intact", 1},
      {"found.img", "--type pictures --condition unknown", 2},
      {"found.img", "--type documents --max-size 1000", 3},
      {"fat16_condition.img", "--condition unknown,partial --modified-after 2026-04-01", 2},
      {"fat16_condition.img", "--modified-before 2026-04-01", 0},
      {"ntfs.img", "--min-size 10K --name '*.txt'", 2},
      {"ntfs.img", "--type other --max-size 12345", 1},
      {"sample.img", "--type pictures --modified-after '2025-06-14 00:00' --min-size 12K", 2},
      {"exfat.img", "--name '*a*'", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.image) + " " + c.options);
    const test::CliResult list =
        RunCli("list --json " + test::FixturePath(c.image) + " " + c.options);
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    const std::vector<std::string> listed = ListedFiles(list.Out);
    // A filter that wrongly matched nothing would otherwise agree with a recover that saves
    // nothing. The one case with 0 may list no file, which leads to the branch below.
    EXPECT_GE(listed.size(), c.atLeast);
    const std::string destination = test::MakeTempFolder();
    const test::CliResult recover = RunCli("recover " + test::FixturePath(c.image) + " --to '" +
                                           destination + "' " + c.options);
    // An empty result is a success for list but exit code 1 for recover, which has nothing to
    // save.
    if (listed.empty()) {
      EXPECT_EQ(recover.ExitCode, 1) << recover.Err;
      EXPECT_NE(recover.Err.find("No file matches the filter"), std::string::npos) << recover.Err;
    } else {
      ASSERT_EQ(recover.ExitCode, 0) << recover.Err;
      // Equality of the sorted lists catches a file too many as well as one missing. Paths are
      // compared relative to Undelete0, the folder made inside the destination.
      EXPECT_EQ(SavedFiles(destination + "/Undelete0"), listed);
    }
    fs::remove_all(destination);
  }
}

TEST(CliFilter, WrongFilterOptionsAreRefusedBeforeTheScan) {
  // Each option has a known name but a bad value: an unknown type, size unit or condition, and a
  // day that February lacks. Exit code 2 with empty output shows that no listing was begun.
  for (const char* options :
       {"--type photos", "--min-size 10Q", "--modified-after 2026-02-30", "--condition fine"}) {
    const test::CliResult run = RunCli("list " + test::FixturePath("found.img") + " " + options);
    EXPECT_EQ(run.ExitCode, 2) << options << "\n" << run.Err;
    EXPECT_EQ(run.Out, "") << options;
  }
}

// recover --report: beside the folder, a row per saved file whose SHA-256 is the saved file's.
TEST(CliFilter, RecoverWritesTheReportItIsAskedFor) {
  const std::string destination = test::MakeTempFolder();
  const std::string report = destination + "/report.csv";
  const test::CliResult run = RunCli("recover " + test::FixturePath("found.img") + " --to '" +
                                     destination + "' --type pictures --report '" + report + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Err.find("Report: " + report), std::string::npos) << run.Err;
  std::ifstream in(report);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.rfind("Path in the tree,Saved as,", 0), 0u) << line;
  std::size_t rows = 0;
  // getline removes only the line feed, so an empty line ending in CR LF arrives as a single CR.
  // The rows end there, and whatever follows is not read as a row.
  while (std::getline(in, line) && line != "\r") {
    std::vector<std::string> fields;
    std::istringstream split(line);
    // Splitting at every comma ignores CSV quoting. A saved name with a comma would give more than
    // nine fields and stop the test at the count below.
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 9u) << line;
    // Field 1 is the saved path relative to the destination, Undelete0 included; field 6 is the
    // hash, compared with one computed afresh from the saved file.
    EXPECT_EQ(fields[6], test::Sha256Hex(test::ReadWholeFile(destination + "/" + fields[1])));
    ++rows;
  }
  // The count also keeps the test from passing when the loop above met no row at all.
  EXPECT_EQ(rows, 3u);
  fs::remove_all(destination);
}

}  // namespace
}  // namespace velmora
