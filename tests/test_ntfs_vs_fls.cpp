// Our listing of each NTFS fixture against The Sleuth Kit's `fls -r -p` (all entries) and
// `fls -r -d -p` (deleted only). Every difference must be one of the named, explained kinds.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "scan/source_session.h"
#include "test_support.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

// fls addresses are RECORD[-TYPE-ID].
std::uint32_t RecordOf(const std::string& address) {
  // std::stoul stops at the first character that is no digit, so "41-128-1" gives 41. Text that
  // holds no leading number makes it throw, which fails the test.
  return static_cast<std::uint32_t>(std::stoul(address));
}
// The parse starts after the first dash and stops at the second: "41-144-2" gives 144. An address
// without a dash gives 0, which the comparison below treats like type 128.
std::uint32_t TypeOf(const std::string& address) {
  const auto dash = address.find('-');
  return dash == std::string::npos
             ? 0
             : static_cast<std::uint32_t>(std::stoul(address.substr(dash + 1)));
}

struct FlsCase {
  const char* image;
  bool deletedOnly;
};
// GoogleTest finds this overload through the namespace of FlsCase, so it has to stay beside the
// struct. A failing case is then shown as "ntfs.img -d" instead of raw bytes.
void PrintTo(const FlsCase& c, std::ostream* out) {
  *out << c.image << (c.deletedOnly ? " -d" : "");
}

class NtfsVersusFls : public ::testing::TestWithParam<FlsCase> {
 public:
  Recovery recovery;
};

// Files are compared by using them up: an fls entry that matches takes one of ours out of
// ourFiles, and what is left at the end is listed by us alone. Folders carry no record here and
// are compared by path in both directions, so ourFolders stays whole.
TEST_P(NtfsVersusFls, EveryDifferenceIsExplained) {
  VELMORA_REQUIRE_TOOLS("fls");  // The Sleuth Kit
  const auto [name, deletedOnly] = GetParam();
  const std::string image = test::FixturePath(name);
  ASSERT_FALSE(image.empty());
  test::RecordingPage page;
  ASSERT_EQ(test::ScanImage(recovery, image, deletedOnly, page), 1u);

  // Ours: files by (path, size), each with its record; folders by path. Live folders of a
  // deleted-only listing are only the way to deleted items, and fls -d leaves them out.
  std::multimap<std::pair<std::string, std::uint64_t>, std::uint32_t> ourFiles;
  std::set<std::string> ourFolders;
  for (const auto& e : test::TreeEntries(recovery)) {
    if (!e.Folder) {
      // A multimap, because a path and size can occur more than once, with different records.
      ourFiles.emplace(std::pair{e.Path, e.Size}, RecordOf(e.Address));
    } else if (!deletedOnly || e.Deleted) {
      ourFolders.insert(e.Path);
    }
  }
  const auto theirs = test::FlsEntries(image, deletedOnly ? "-r -d -p" : "-r -p");
  ASSERT_FALSE(theirs.empty());

  std::map<std::string, int> explained;
  std::vector<std::string> unexplained;
  std::size_t matched = 0;
  // Takes out one of our files with this path, size and record. Because it is erased, it cannot
  // answer for a second fls entry. The return directly after the erase matters, since the iterator
  // is no longer valid by then.
  auto takeFile = [&](const std::string& path, std::uint64_t size, std::uint32_t record) {
    auto [first, last] = ourFiles.equal_range({path, size});
    for (auto it = first; it != last; ++it) {
      if (it->second == record) {
        ourFiles.erase(it);
        return true;
      }
    }
    return false;
  };
  for (const auto& e : theirs) {
    const std::uint32_t record = RecordOf(e.Address);
    const std::string& path = e.Path;  // a named stream is FILE:STREAM in both listings
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    const bool orphan = path.rfind("$OrphanFiles", 0) == 0;
    if (e.Folder) {
      if (ourFolders.count(path)) {
        ++matched;
        continue;
      }
      // A folder we lack is explained only if none of our files that are still unmatched lies
      // under it. The added slash keeps "docs2/a.txt" from counting as a file below "docs".
      bool anyBelow = false;
      for (const auto& [file, unused] : ourFiles) anyBelow |= file.first.rfind(path + "/", 0) == 0;
      if (!anyBelow) {
        ++explained["folder with no listed file below it is pruned ($Extend, empty folders)"];
      } else {
        unexplained.push_back("fls only: folder " + path);
      }
      continue;
    }
    // The first case that fits wins, so the order decides the counts: an empty orphan counts as
    // zero-size, and an index stream of record 9 counts as a system file. Only what passes these
    // four cases has to be found among our files.
    if (orphan && e.Path == "$OrphanFiles") {
      ++explained["TSK's virtual $OrphanFiles folder"];
    } else if (e.Size == 0) {
      ++explained["zero-size files and streams are never listed (also nameless free records)"];
    } else if (record < 11) {
      // The type is not looked at yet, so named streams of these records are covered too.
      ++explained["records 0 to 10, the system files, never become items"];
    } else if (TypeOf(e.Address) != 0 && TypeOf(e.Address) != 128) {
      // Type 128 is $DATA, for unnamed and named streams alike, so both go on to the comparison.
      ++explained["index streams ($INDEX_ROOT, $INDEX_ALLOCATION) are no $DATA"];
    } else if (orphan) {
      // TSK gathers files whose folder is gone under $OrphanFiles; we keep them in "#<record>".
      const std::string leaf = path.substr(path.rfind('/') + 1);
      bool found = false;
      for (auto it = ourFiles.begin(); it != ourFiles.end() && !found; ++it) {
        const std::string& ours = it->first.first;
        if (ours.rfind('#', 0) == 0 && ours.ends_with("/" + leaf) && it->first.second == e.Size &&
            it->second == record) {
          ourFiles.erase(it);
          found = true;
        }
      }
      if (found) {
        ++explained["$OrphanFiles/NAME is our #<lost folder's record>/NAME"];
      } else {
        unexplained.push_back("fls only: " + e.Path);
      }
    } else if (takeFile(path, e.Size, record)) {
      ++matched;
    } else {
      unexplained.push_back("fls only: " + e.Path + " size " + std::to_string(e.Size));
    }
  }
  // No explained kind covers a file that only we list, so whatever remains here is a failure.
  for (const auto& [key, record] : ourFiles) {
    unexplained.push_back("ours only: " + key.first + " size " + std::to_string(key.second));
  }
  std::set<std::string> theirFolders;
  for (const auto& e : theirs) {
    if (e.Folder) theirFolders.insert(e.Path);
  }
  for (const auto& folder : ourFolders) {
    if (theirFolders.count(folder)) continue;
    // The prefix also covers folders further down, such as "#57/sub".
    if (folder.rfind('#', 0) == 0) {
      ++explained["our #<record> folders for lost folders"];
    } else {
      unexplained.push_back("ours only: folder " + folder);
    }
  }
  // Differences are reported after both directions are done, so one run shows the full list.
  for (const auto& u : unexplained) ADD_FAILURE() << name << ": " << u;
  // Without this, a listing whose entries all fell under explained kinds would pass with nothing
  // compared.
  EXPECT_GE(matched, 1u);
  for (const auto& [why, count] : explained) std::printf("  %s: %d\n", why.c_str(), count);
  CloseVolume(recovery);
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsVersusFls,
                         ::testing::Values(FlsCase{"ntfs.img", true}, FlsCase{"ntfs.img", false},
                                           FlsCase{"ntfs_compressed.img", true},
                                           FlsCase{"ntfs_compressed.img", false},
                                           FlsCase{"ntfs_4k.img", true},
                                           FlsCase{"ntfs_4k.img", false}),
                         [](const auto& param) {
                           // Test names may not contain a dot, so the extension is cut off, and
                           // the suffix keeps the two cases of an image apart: "ntfs_4k.img" gives
                           // "ntfs_4k_deleted" and "ntfs_4k_all".
                           std::string n = param.param.image;
                           n = n.substr(0, n.find('.'));
                           return n + (param.param.deletedOnly ? "_deleted" : "_all");
                         });

}  // namespace
}  // namespace velmora
