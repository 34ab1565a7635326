// Deleted files that claim the same clusters, a fragmented deleted file and a first FAT written
// over with random bytes: the conditions of the images mkfs.vfat and mtools made, before and
// after the content check, and the rule that finds claims sharing a cluster.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fat/fat_content.h"
#include "output/content_verdict.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/cluster_claims.h"
#include "volume/recovered_item.h"

namespace velmora {
namespace {

TEST(ClusterClaims, FilesSharingAClusterAreInConflict) {
  struct Claim {
    int item;  // -1: a claim of no item (a deleted folder's directory)
    std::uint64_t first, count;
  };
  struct Case {
    const char* name;
    std::vector<ItemCondition> before;
    std::vector<Claim> claims;
    std::vector<ItemCondition> after;
  };
  using C = ItemCondition;
  const std::vector<Case> cases = {
      {"apart and touching",
       {C::Intact, C::Unconfirmed},
       {{0, 10, 5}, {1, 15, 3}},
       {C::Intact, C::Unconfirmed}},
      {"the same first cluster",
       {C::Intact, C::Unconfirmed},
       {{0, 10, 1}, {1, 10, 4}},
       {C::Conflict, C::Conflict}},
      {"a run over a later file",
       {C::Unconfirmed, C::Intact},
       {{1, 20, 2}, {0, 12, 9}},
       {C::Conflict, C::Conflict}},
      // The long run overlaps the last file only; the two before it are apart from each other.
      {"one long run, three files",
       {C::Unconfirmed, C::Intact, C::Intact, C::Intact},
       {{0, 0, 100}, {1, 100, 5}, {2, 110, 1}, {3, 99, 1}},
       {C::Conflict, C::Intact, C::Intact, C::Conflict}},
      {"nested far behind",
       {C::Unconfirmed, C::Intact, C::Intact},
       {{0, 0, 50}, {1, 1, 2}, {2, 40, 1}},
       {C::Conflict, C::Conflict, C::Conflict}},
      {"a folder's directory", {C::Unconfirmed}, {{0, 5, 5}, {-1, 7, 1}}, {C::Conflict}},
      {"two folders alone", {C::Intact}, {{-1, 7, 1}, {-1, 7, 1}, {0, 8, 1}}, {C::Intact}},
      {"one file's own runs", {C::Unconfirmed}, {{0, 5, 2}, {0, 9, 2}}, {C::Unconfirmed}},
      {"partial and unknown stay",
       {C::Partial, C::Unknown, C::Intact},
       {{0, 0, 10}, {1, 3, 1}, {2, 5, 1}},
       {C::Partial, C::Unknown, C::Conflict}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RecoveredItem> items(c.before.size());
    for (std::size_t i = 0; i < items.size(); ++i) items[i].SetCondition(c.before[i]);
    ClusterClaims claims;
    for (const Claim& claim : c.claims) {
      claims.Add(claim.item < 0 ? nullptr : &items[static_cast<std::size_t>(claim.item)],
                 claim.first, claim.count);
    }
    claims.MarkConflicts();
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].Condition(), c.after[i]) << "item " << i;
    }
  }
}

std::string Word(const std::string& note, const std::string& key) {
  const std::size_t at = note.find(key + "=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size() + 1;
  return note.substr(start, note.find(' ', start) - start);
}

// The listed path of a deleted file: the deletion mark took the first letter of its name.
std::string DeletedPath(const std::string& path) {
  std::string listed = path.substr(1);
  const std::size_t slash = listed.rfind('/');
  listed[slash == std::string::npos ? 0 : slash + 1] = 'X';
  return listed;
}

std::string Keyword(ItemCondition condition) {
  static const char* const kNames[] = {"unknown", "intact",   "partial", "overwritten",
                                       "live",    "conflict", "carved",  "unknown"};
  return kNames[static_cast<int>(condition)];
}

// song.wma and cover.jpg start at one cluster, picture.png's contiguous read takes diary.txt's
// clusters: all four "conflict" until their content is checked, then the JPEG and the text that
// check out are "intact", the PNG that does not is "partial", and the WMA, which has no check,
// stays. With random bytes over the first FAT's first sectors the second copy serves: the same
// conditions and the same bytes (the old rule took every garbled entry as a taken cluster: it
// called every file "overwritten" and lost the deleted folder's later directory clusters, and
// with them 9 of its 12 files).
class ClaimedClusters : public ::testing::TestWithParam<const char*> {};

TEST_P(ClaimedClusters, ConditionsSayWhatIsKnown) {
  const std::string image = GetParam();
  Recovery recovery;
  test::RecordingPage page;
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath(image + ".img"), false, page), 1u);
  int deleted = 0;
  for (const auto& line : test::ReadManifest(image)) {
    if (line.State != "deleted" || line.Kind != "file") continue;
    SCOPED_TRACE(line.Path);
    ++deleted;
    // Long names stay whole; a short name lost its first letter to the deletion mark.
    const RecoveredItem* item = test::FindItem(recovery, line.Path.substr(1));
    if (!item) item = test::FindItem(recovery, DeletedPath(line.Path));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Keyword(item->Condition()), Word(line.Note, "condition"));
    const auto verdict = CheckItemContent(recovery.VolumeContext, *item);
    const ItemCondition checked =
        verdict ? CheckedCondition(item->Condition(), *verdict) : item->Condition();
    EXPECT_EQ(Keyword(checked), Word(line.Note, "checked"));
    // Every file shown intact after the check comes back byte for byte.
    if (checked == ItemCondition::Intact) {
      test::MemorySink sink;
      ASSERT_TRUE(CopyFatItem(recovery.VolumeContext, *item, sink));
      EXPECT_EQ(test::Sha256Hex(sink.Bytes), line.Sha256);
    }
  }
  EXPECT_EQ(deleted, 18);
}

INSTANTIATE_TEST_SUITE_P(Images, ClaimedClusters,
                         ::testing::Values("fat32_claims", "fat32_claims_fat1_random"));

TEST(ClaimedClusters, ListJsonGivesTheCheckedCondition) {
  const std::string image = test::FixturePath("fat32_claims_fat1_random.img");
  const test::CliResult plain = test::RunCli("list --json " + image);
  ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
  const test::CliResult checked = test::RunCli("list --json --check-content " + image);
  ASSERT_EQ(checked.ExitCode, 0) << checked.Err;
  const auto conditionOf = [](const std::string& out, const std::string& path) {
    const std::size_t at = out.find("{\"path\": \"" + path + "\"");
    if (at == std::string::npos) return std::string("(not listed)");
    const std::string line = out.substr(at, out.find('\n', at) - at);
    const std::size_t c = line.find("\"condition\": \"") + 14;
    std::string word = line.substr(c, line.find('"', c) - c);
    const std::size_t content = line.find("\"content\": \"");
    if (content != std::string::npos)
      word += " " + line.substr(content + 12, line.find('"', content + 12) - content - 12);
    return word;
  };
  const std::map<std::string, std::pair<std::string, std::string>> want = {
      {"Music/Xong.wma", {"conflict", "conflict"}},
      {"Photos/Xover.jpg", {"conflict", "intact valid"}},
      {"Photos/Xicture.png", {"conflict", "partial damaged at 111"}},
      {"Xiary.txt", {"conflict", "intact valid"}},
      {"Xotes.dat", {"unknown", "unknown"}},
      {"Xmall.txt", {"intact", "intact valid"}},
  };
  for (const auto& [path, words] : want) {
    EXPECT_EQ(conditionOf(plain.Out, path), words.first) << path;
    EXPECT_EQ(conditionOf(checked.Out, path), words.second) << path;
  }
}

}  // namespace
}  // namespace velmora
