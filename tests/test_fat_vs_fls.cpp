// Our deleted-only listing of each FAT fixture against The Sleuth Kit's `fls -r -d -p -l`.
// Every difference must be one of the named, explained kinds below.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "scan/source_session.h"
#include "test_support.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

struct Listed {
  bool folder = false;
  std::uint64_t size = 0;
};

// Names compared the way both tools can agree on: TSK writes "_" for the erased first letter of
// a deleted short name where we write "X"; TSK shows bytes above 0x7F of short names as "^"
// where we decode code page 437. So: a leading "_" or "X" of any component equal, non-ASCII as
// "^". Both apply the lower-case bits of short names, so case counts.
std::string Normalise(const std::string& path) {
  std::string out;
  bool componentStart = true;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c >= 0x80) {
      if ((c & 0xC0) != 0x80) out.push_back('^');  // one mark per UTF-8 sequence
      componentStart = false;
      continue;
    }
    out.push_back(componentStart && (c == '_' || c == 'X') ? 'X' : static_cast<char>(c));
    componentStart = c == '/';
  }
  return out;
}

std::map<std::string, Listed> FlsListing(const std::string& image) {
  std::map<std::string, Listed> out;
  for (const auto& e : test::FlsEntries(image, "-r -d -p")) out[e.Path] = {e.Folder, e.Size};
  return out;
}

std::map<std::string, Listed> OurListing(const Recovery& recovery) {
  std::map<std::string, Listed> out;
  // Live folders are listed only as the way to deleted items; fls -d leaves them out.
  for (const auto& e : test::TreeEntries(recovery)) {
    if (!e.Folder || e.Deleted) out[e.Path] = {e.Folder, e.Size};
  }
  return out;
}

class FatVersusFls : public ::testing::TestWithParam<const char*> {
 public:
  Recovery recovery;
};

TEST_P(FatVersusFls, EveryDifferenceIsExplained) {
  VELMORA_REQUIRE_TOOLS("fls");  // The Sleuth Kit
  const std::string image = test::FixturePath(GetParam());
  ASSERT_FALSE(image.empty());
  test::RecordingPage page;
  ASSERT_EQ(test::ScanImage(recovery, image, true, page), 1u);

  std::map<std::string, Listed> ours;
  for (const auto& [path, l] : OurListing(recovery)) ours[Normalise(path)] = l;
  std::map<std::string, Listed> theirs;
  for (const auto& [path, l] : FlsListing(image)) theirs[Normalise(path)] = l;
  ASSERT_FALSE(theirs.empty());

  std::map<std::string, int> explained;
  std::vector<std::string> unexplained;
  std::size_t matched = 0;
  for (const auto& [path, l] : theirs) {
    if (ours.count(path)) {
      ++matched;
      EXPECT_EQ(ours[path].folder, l.folder) << path;
      if (!l.folder) {
        EXPECT_EQ(ours[path].size, l.size) << path;
      }
      continue;
    }
    if (!l.folder && l.size == 0) {
      ++explained["zero-size files are never listed by us"];
    } else if (path.rfind("$OrphanFiles", 0) == 0) {
      ++explained["TSK gathers orphans in $OrphanFiles; we hang them under their lost folder"];
    } else if (l.folder) {
      // A deleted folder we do not list: nothing recoverable below it (pruned), or its first
      // cluster no longer holds its "." and ".." (then it is not read at all).
      bool anyBelow = false;
      for (const auto& [other, unused] : ours) anyBelow |= other.rfind(path + "/", 0) == 0;
      if (!anyBelow) {
        ++explained["deleted folder with nothing recoverable below it is pruned"];
      } else {
        unexplained.push_back("fls only: " + path);
      }
    } else {
      unexplained.push_back("fls only: " + path);
    }
  }
  const int theirOrphans =
      explained["TSK gathers orphans in $OrphanFiles; we hang them under their lost folder"];
  int laterClusters = 0;
  for (const auto& [path, l] : ours) {
    if (theirs.count(path)) continue;
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "" : path.substr(0, slash);
    if (path.find('#') != std::string::npos) {
      ++explained["we list items of lost folders under #<cluster>"];
    } else if (!parent.empty() && ours.count(parent) && theirs.count(parent) && !l.folder) {
      // We read a deleted folder's later clusters from the free space after its first; TSK
      // reads only the first and finds the rest as orphans.
      ++laterClusters;
    } else {
      unexplained.push_back("ours only: " + path);
    }
  }
  if (laterClusters > 0) {
    EXPECT_LE(laterClusters, theirOrphans) << "entries of later clusters TSK does not find at all";
    explained["entries of a deleted folder's later clusters, which TSK lists as orphans"] =
        laterClusters;
  }
  for (const auto& u : unexplained) ADD_FAILURE() << GetParam() << ": " << u;
  EXPECT_GE(matched, 1u);
  for (const auto& [why, count] : explained) std::printf("  %s: %d\n", why.c_str(), count);
  CloseVolume(recovery);
}

INSTANTIATE_TEST_SUITE_P(Images, FatVersusFls,
                         ::testing::Values("fat16.img", "fat32.img", "fat32_lost.img",
                                           "fat16_reused.img", "fat32_folders.img", "fat32_4k.img",
                                           "fat16_2k.img", "sample.img", "fat12.img",
                                           "fat16_root1024.img", "fat32_backup12.img"),
                         [](const auto& param) {
                           std::string name = param.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace velmora
