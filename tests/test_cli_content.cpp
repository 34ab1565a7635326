// The content check as the command line shows it: list --json's "content" for deleted files
// whose name promises a checked format, and recover --skip-damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "save_test_support.h"
#include "test_support.h"

namespace velmora {
namespace {

using test::RunCli;

TEST(CliContent, ListJsonShowsTheVerdictOfDeletedFilesWithACheckedFormat) {
  const test::CliResult pictures =
      RunCli("list --json --check-content " + test::FixturePath("fat16.img"));
  ASSERT_EQ(pictures.ExitCode, 0) << pictures.Err;
  EXPECT_NE(pictures.Out.find("\"path\": \"Old Photos/Winter/Snow.png\""), std::string::npos);
  EXPECT_NE(pictures.Out.find("\"condition\": \"intact\", \"content\": \"valid\"}"),
            std::string::npos)
      << pictures.Out;
  const test::CliResult plain = RunCli("list --json " + test::FixturePath("fat16.img"));
  EXPECT_EQ(plain.Out.find("\"content\""), std::string::npos);
  // The fixture's "photo" holds seeded random bytes: its name promises what it is not.
  const test::CliResult random =
      RunCli("list --json --check-content " + test::FixturePath("fat12.img"));
  ASSERT_EQ(random.ExitCode, 0) << random.Err;
  const std::size_t photo = random.Out.find("\"path\": \"Gone/A long name for a photo.jpg\"");
  ASSERT_NE(photo, std::string::npos) << random.Out;
  const std::size_t line = random.Out.find('\n', photo);
  EXPECT_NE(random.Out.substr(photo, line - photo).find("\"content\": \"not jpeg\"}"),
            std::string::npos);
}

TEST(CliContent, RecoverSkipDamagedLeavesOutFilesThatFailTheirCheck) {
  const std::string destination = test::MakeTempFolder();
  ASSERT_FALSE(destination.empty());
  const test::CliResult run = RunCli("recover " + test::FixturePath("fat12.img") + " --to '" +
                                     destination + "' --skip-damaged");
  // The fixture's deleted .txt, .jpg and .doc files hold seeded random bytes: none is left.
  EXPECT_NE(run.Err.find("5 damaged file(s) left out."), std::string::npos) << run.Err;
  EXPECT_NE(run.ExitCode, 0) << run.Err;
  EXPECT_FALSE(
      std::filesystem::exists(destination + "/Undelete0/Gone/A long name for a photo.jpg"));
  EXPECT_FALSE(std::filesystem::exists(destination + "/Undelete0/Deleted report.doc"));
  // A file with no checked format is saved as before; a "DOC" of random bytes is not.
  const test::CliResult other = RunCli("recover " + test::FixturePath("fat16.img") + " --to '" +
                                       destination + "' --skip-damaged");
  EXPECT_EQ(other.ExitCode, 0) << other.Err;
  EXPECT_TRUE(std::filesystem::exists(destination + "/Undelete0/Three Clusters.bin"));
  EXPECT_TRUE(std::filesystem::exists(destination + "/Undelete0/Vacation Photo.png"));
  EXPECT_FALSE(std::filesystem::exists(destination + "/Undelete0/REPORT.DOC"));
  std::filesystem::remove_all(destination);
}

}  // namespace
}  // namespace velmora
