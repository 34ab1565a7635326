// Benchmark of saved scans on a real image, one step per run so that each step's memory is its
// own process's:
//   saved_scan_bench save IMAGE FILE   scans IMAGE (deleted entries, as list does), then saves
//                                      the scan to FILE; prints both times and the item count
//   saved_scan_bench open FILE         reads FILE and opens the found-data page over it, its
//                                      source checked; prints the time until the page is shown
//                                      and usable, and the peak memory per item
//   saved_scan_bench rescan IMAGE      scans IMAGE and opens the found-data page over the tree:
//                                      what the user would wait for without the saved scan
// VELMORA_BENCH_ALL=1 scans every entry, live or deleted, instead of the deleted ones.
// Usage: QT_QPA_PLATFORM=offscreen build/bench/saved_scan_bench MODE ARGS
#include <sys/resource.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "saved_scan/scan_file.h"
#include "saved_scan/scan_source.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "volume/tree_walk.h"
#include "worker/worker_page.h"

using namespace velmora;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::uint64_t CountItems(const RecoveredTree& tree) {
  std::uint64_t count = tree.RootItem ? 1 : 0;
  WalkTree(tree.RootItem, [&count](const RecoveredItem*, int) {
    ++count;
    return true;
  });
  return count;
}

// Deleted entries only, as list does; every entry with VELMORA_BENCH_ALL=1 (as list --all).
bool Scan(Recovery& recovery, const std::string& image) {
  if (!OpenLogicalDrive(recovery, image).Ok()) return false;
  SilentPage page;
  page.WorkerActive = 1;
  const char* all = std::getenv("VELMORA_BENCH_ALL");
  ScanJob(recovery, all && std::strcmp(all, "1") == 0 ? 0 : 1, page);
  page.WorkerActive = 0;
  return recovery.Tree.RootItem != nullptr;
}

// Qt's own first-use costs (fonts, styles), paid before anything is timed.
void WarmUp() {
  Recovery tiny;
  tiny.Tree.RootItem = tiny.Tree.NewItem();
  tiny.Tree.RootItem->Flags = InUse | Folder;
  ui::CVelmoraDataFoundDialog page(tiny);
  page.show();
  QApplication::processEvents();
  page.done(0);
}

// Shows the page over `recovery` and lets it paint: from then on it answers the user.
std::unique_ptr<ui::CVelmoraDataFoundDialog> ShowPage(Recovery& recovery) {
  auto page = std::make_unique<ui::CVelmoraDataFoundDialog>(recovery);
  page->show();
  QApplication::processEvents();
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: saved_scan_bench save IMAGE FILE | open FILE | rescan IMAGE\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "save" && argc == 4) {
    Recovery recovery;
    auto start = Clock::now();
    if (!Scan(recovery, argv[2])) return 1;
    const double scan = Seconds(start);
    SavedScanInfo info;
    start = Clock::now();
    if (!DescribeScan(recovery, info)) return 1;
    info.ProgramVersion = "bench";
    const TableText failure = WriteSavedScan(argv[3], recovery.Tree, info);
    const double save = Seconds(start);
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.English().c_str());
      return 1;
    }
    std::printf("items %llu scan %.3f save %.3f peak_kb %ld\n",
                static_cast<unsigned long long>(CountItems(recovery.Tree)), scan, save, PeakKb());
    return 0;
  }
  if (mode == "open") {
    WarmUp();
    const long before = PeakKb();
    Recovery recovery;
    const auto start = Clock::now();
    SavedScanInfo info;
    ReopenedSource source;
    const TableText failure = OpenSavedScan(recovery, argv[2], info, source);
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.English().c_str());
      return 1;
    }
    const double read = Seconds(start);
    auto page = ShowPage(recovery);
    const double shown = Seconds(start);
    std::printf("items %llu read %.3f page %.3f source %s peak_kb %ld base_kb %ld\n",
                static_cast<unsigned long long>(info.ItemCount), read, shown,
                source.Match == SourceMatch::Same ? "same" : "not-found", PeakKb(), before);
    return 0;
  }
  if (mode == "rescan") {
    WarmUp();
    const long before = PeakKb();
    Recovery recovery;
    const auto start = Clock::now();
    if (!Scan(recovery, argv[2])) return 1;
    auto page = ShowPage(recovery);
    std::printf("items %llu page %.3f peak_kb %ld base_kb %ld\n",
                static_cast<unsigned long long>(CountItems(recovery.Tree)), Seconds(start),
                PeakKb(), before);
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
