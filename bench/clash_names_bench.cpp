// Benchmark of clash naming in a save: N files of one name in one folder, saved through the
// save engine, for N = 1,000, 2,000, 4,000, 8,000 and 65,534 (the most one ZIP archive takes).
// Each file takes the content of README.TXT of the image. Prints the time per N and the ratio
// of the times for 8,000 and 1,000 (8 when the naming is linear); target: 65,534 under 10 s.
// Usage: build/bench/clash_names_bench [FAT-IMAGE] [OUTPUT-FOLDER]
//   (defaults: build/fixtures/fat16.img, a scratch folder under /tmp, removed at the end)
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "output/save_engine.h"
#include "output/save_run.h"
#include "scan/recovery.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "volume/recovered_item.h"
#include "volume/tree_selection.h"
#include "worker/worker_page.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

// Saves `count` items named "same name.txt" below the root; seconds taken.
double SaveClashes(Recovery& recovery, const RecoveredItem& donor, std::uint32_t count,
                   const std::string& output) {
  RecoveredTree& tree = recovery.Tree;
  tree.FreeItemTree(tree.RootItem);
  RecoveredItem** slot = &tree.RootItem->FirstChild;
  for (std::uint32_t i = 0; i < count; ++i) {
    RecoveredItem* item = tree.NewItem();
    tree.SetName(*item, u"same name.txt");
    item->Parent = tree.RootItem;
    item->Key = donor.Key;
    item->Size = donor.Size;
    *slot = item;
    slot = &item->NextSibling;
  }
  SetCheckMark(tree.RootItem, 1);
  RecountSelection(tree);
  SilentPage page;
  SaveRun run;
  run.Settings.DestinationDrive = output;
  page.WorkerActive = 1;
  const auto start = Clock::now();
  const std::uint32_t result = SaveSelection(recovery, page, run, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (result != 1) {
    std::fprintf(stderr, "the save of %u items did not complete\n", count);
  }
  std::filesystem::remove_all(run.DestinationPath);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string image = argc > 1 ? argv[1] : "build/fixtures/fat16.img";
  std::string output;
  bool scratch = false;
  if (argc > 2) {
    output = argv[2];
  } else {
    char pattern[] = "/tmp/velmora-clash-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    output = pattern;
    scratch = true;
  }
  Recovery recovery;
  if (!OpenLogicalDrive(recovery, image).Ok()) {
    std::fprintf(stderr, "cannot open %s\n", image.c_str());
    return 1;
  }
  SilentPage scanPage;
  scanPage.WorkerActive = 1;
  if (ScanJob(recovery, 0, scanPage) != 1) return 1;
  RecoveredItem donor;
  for (const RecoveredItem* item = recovery.Tree.RootItem->FirstChild; item;
       item = item->NextSibling) {
    if (item->Name == u"README.TXT") {
      donor.Key = item->Key;
      donor.Size = item->Size;
    }
  }
  if (donor.Size == 0) {
    std::fprintf(stderr, "no README.TXT in %s\n", image.c_str());
    return 1;
  }
  std::vector<std::pair<std::uint32_t, double>> times;
  for (const std::uint32_t count : {1000U, 2000U, 4000U, 8000U, 65534U}) {
    const double seconds = SaveClashes(recovery, donor, count, output);
    times.emplace_back(count, seconds);
    std::printf("%6u same-named files: %8.3f s (%.1f us per file)\n", count, seconds,
                seconds * 1e6 / count);
    std::fflush(stdout);
  }
  CloseVolume(recovery);
  if (scratch) std::filesystem::remove_all(output);
  std::printf("8,000 / 1,000: %.1f times as long (linear: 8)\n", times[3].second / times[0].second);
  const bool ok = times[4].second < 10.0;
  std::printf("65,534: %s (target under 10 s)\n", ok ? "ok" : "TOO SLOW");
  return ok ? 0 : 1;
}
