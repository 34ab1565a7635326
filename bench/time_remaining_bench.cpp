// Judges the time-remaining estimate on real jobs: scans and saves each image given, records the
// progress the workers send with its time, then replays it through RemainingTime as the
// processing page does (at each message and once a second) and compares every estimate made
// after 25 % of the work with the time that actually remained. Passes when all of them lie
// within ±50 % of it (jobs under 10 s give no estimate past their first 10 s and are judged on
// the estimates they give).
// With VELMORA_BENCH_READ_MBPS set, the image is read no faster than that many MB/s, as from a
// USB stick: a scan of a cached image is over before any estimate is shown.
// Usage: time_remaining_bench OUTPUT_FOLDER IMAGE...
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "output/save_engine.h"
#include "output/save_run.h"
#include "presentation/time_remaining.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"
#include "worker/worker_page.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  Clock::duration At;
  std::uint64_t Done;
  std::uint64_t Total;
};

// Notes each progress message with the time it came.
class RecordingPage final : public velmora::SilentPage {
 public:
  void Start() {
    start_ = Clock::now();
    samples.clear();
  }
  void SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) override {
    if (message == velmora::WM_WORKER_PROGRESS)
      samples.push_back({Clock::now() - start_, wParam, lParam});
  }
  std::vector<Sample> samples;

 private:
  Clock::time_point start_;
};

// Reads of `inner` paced to `bytesPerSecond`, whichever thread reads.
class PacedDevice final : public velmora::Device {
 public:
  PacedDevice(std::unique_ptr<velmora::Device> inner, double bytesPerSecond)
      : inner_(std::move(inner)), bytesPerSecond_(bytesPerSecond) {}
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    const bool read = inner_->ReadAt(offset, buffer);
    Clock::time_point until;
    {
      const std::lock_guard lock(mutex_);
      next_ = std::max(next_, Clock::now()) +
              std::chrono::duration_cast<Clock::duration>(
                  std::chrono::duration<double>(buffer.size() / bytesPerSecond_));
      until = next_;
    }
    std::this_thread::sleep_until(until);
    return read;
  }
  std::uint64_t Size() const override { return inner_->Size(); }

 private:
  std::unique_ptr<velmora::Device> inner_;
  double bytesPerSecond_;
  std::mutex mutex_;
  Clock::time_point next_{};
};

struct Verdict {
  int judged = 0;
  int outside = 0;
  double worst = 1.0;  // estimate / actual furthest from 1
};

// Replays `samples` of a job that ended at `end` as the page's one-second timer and messages
// would, and judges every estimate after a quarter of the work.
Verdict Judge(const std::vector<Sample>& samples, Clock::duration end) {
  Verdict verdict;
  velmora::RemainingTime remaining;
  std::size_t next = 0;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  const auto tick = std::chrono::seconds(1);
  Clock::duration now{};
  while (now < end) {
    // The next moment the page updates: a message or its timer.
    Clock::duration at = now + tick;
    if (next < samples.size() && samples[next].At < at) at = samples[next].At;
    now = at;
    while (next < samples.size() && samples[next].At <= now) {
      done = samples[next].Done;
      total = samples[next].Total;
      ++next;
    }
    if (now >= end) break;
    remaining.Update(done, total, now);
    const auto seconds = remaining.Seconds();
    if (!seconds || total == 0 || done * 4 < total) continue;
    const double actual = std::chrono::duration<double>(end - now).count();
    if (actual < 1.0) continue;  // the last second: whole seconds cannot be judged
    const double ratio = static_cast<double>(*seconds) / actual;
    if (std::getenv("VELMORA_BENCH_TRACE")) {
      std::printf("  %6.2f s  %5.1f %%  estimate %3llu s, actual %6.2f s\n",
                  std::chrono::duration<double>(now).count(), 100.0 * done / total,
                  static_cast<unsigned long long>(*seconds), actual);
    }
    ++verdict.judged;
    // Whole seconds are shown: half a second either way is the display's, not the estimate's.
    const double off = std::abs(static_cast<double>(*seconds) - actual);
    if (off > std::max(0.5 * actual, 0.5)) ++verdict.outside;
    if (std::abs(ratio - 1.0) > std::abs(verdict.worst - 1.0)) verdict.worst = ratio;
  }
  return verdict;
}

bool Report(const char* job, const std::string& image, const RecordingPage& page,
            Clock::duration end) {
  const Verdict v = Judge(page.samples, end);
  std::printf("%-5s %-40s %7.2f s  %3d estimates judged, %d outside ±50 %%, worst %.2f×\n", job,
              std::filesystem::path(image).filename().c_str(),
              std::chrono::duration<double>(end).count(), v.judged, v.outside, v.worst);
  return v.outside == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER IMAGE...\n", argv[0]);
    return 2;
  }
  const std::string output = argv[1];
  bool passed = true;
  for (int i = 2; i < argc; ++i) {
    const std::string image = argv[i];
    velmora::Recovery recovery;
    if (!velmora::OpenLogicalDrive(recovery, image).Ok()) {
      std::fprintf(stderr, "%s: not a volume we read\n", image.c_str());
      return 1;
    }
    if (const char* rate = std::getenv("VELMORA_BENCH_READ_MBPS")) {
      auto& handle = recovery.VolumeContext.DeviceHandle;
      handle = std::make_unique<PacedDevice>(std::move(handle), std::atof(rate) * 1e6);
    }
    RecordingPage page;
    page.Start();
    page.WorkerActive = 1;
    const auto scanStarted = Clock::now();
    velmora::ScanThreadProc(recovery, page, 1);
    passed = Report("scan", image, page, Clock::now() - scanStarted) && passed;

    velmora::SetCheckMark(recovery.Tree.RootItem, 1);
    velmora::RecountSelection(recovery.Tree);
    velmora::SaveRun run;
    run.Settings.DestinationDrive = output;
    run.Settings.DestinationText = output;
    page.Start();
    page.WorkerActive = 1;
    const auto started = Clock::now();
    velmora::SaveThreadProc(recovery, page, run);
    passed = Report("save", image, page, Clock::now() - started) && passed;
    if (!run.DestinationPath.empty()) std::filesystem::remove_all(run.DestinationPath);
    velmora::CloseVolume(recovery);
  }
  std::puts(passed ? "PASS: every estimate after 25 % within ±50 % of the time left"
                   : "FAIL: estimates outside ±50 % of the time left");
  return passed ? 0 : 1;
}
