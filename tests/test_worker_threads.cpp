// Workers on a thread of their own, held and stopped from the test's thread as the processing
// page would: pause holds the worker, resume releases it, the stop question holds it while it is
// open, and Stop ends it. The worker's pace is seen through the reads it makes of a slow device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "output/save_engine.h"
#include "output/save_run.h"
#include "output/save_settings.h"
#include "output/zip_output.h"
#include "partitions/lost_partition_list.h"
#include "partitions/lost_partition_search.h"
#include "presentation/string_table.h"
#include "save_test_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "test_support.h"
#include "volume/tree_selection.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The waits are generous upper bounds, never what a test measures.
constexpr auto kLongWait = 60s;
// How long the read count must stay unchanged for the worker to count as held.
constexpr auto kQuiet = 300ms;

// Serves the bytes of an inner device and, past its end, zeros up to `size`, each read after a
// short sleep, counting the reads.
class SlowDevice final : public Device {
 public:
  SlowDevice(std::unique_ptr<Device> inner, std::uint64_t size, std::chrono::microseconds delay)
      : inner_(std::move(inner)), size_(size), delay_(delay) {}

  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    std::this_thread::sleep_for(delay_);
    ++reads;
    const std::uint64_t innerSize = inner_ ? inner_->Size() : 0;
    std::size_t done = 0;
    if (offset < innerSize) {
      done = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), innerSize - offset));
      if (!inner_->ReadAt(offset, buffer.first(done))) return false;
    }
    std::memset(buffer.data() + done, 0, buffer.size() - done);
    return true;
  }
  std::uint64_t Size() const override { return size_; }

  static inline std::atomic<std::uint64_t> reads{0};

 private:
  std::unique_ptr<Device> inner_;
  std::uint64_t size_;
  std::chrono::microseconds delay_;
};

// A page whose handlers may run on the worker's thread: what it records is locked, and the test
// can wait for a message.
class ThreadedPage : public WorkerPage {
 public:
  void SendMessage(std::uint32_t message, std::uint64_t, std::uint64_t) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
    changed_.notify_all();
  }
  void SetStatusText(const TableText&) override {}
  void StopAnimation() override {}
  void Redraw() override {}
  void StopTimer() override {}
  MessageAnswer ShowMessage(const TableText& text, const TableText&, MessageIcon,
                            MessageButtons buttons) override {
    std::lock_guard lock(mutex_);
    boxes_.push_back(text.English());
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
  }
  bool AskNewName(std::string&) override { return false; }

  bool WaitFor(std::uint32_t message) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLongWait, [&] {
      return std::find(messages_.begin(), messages_.end(), message) != messages_.end();
    });
  }
  std::vector<std::string> Boxes() {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint32_t> messages_;
  std::vector<std::string> boxes_;
};

bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + kLongWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// How far the worker got: the reads it made, or what it wrote.
using Progress = std::function<std::uint64_t()>;

std::uint64_t DeviceReads() { return SlowDevice::reads; }

// True once the worker's progress has stopped for kQuiet: it is held.
bool WaitUntilHeld(const Progress& progress) {
  std::uint64_t seen = progress();
  auto quietSince = std::chrono::steady_clock::now();
  return WaitUntil([&] {
    const std::uint64_t now = progress();
    if (now != seen) {
      seen = now;
      quietSince = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - quietSince >= kQuiet;
  });
}

bool StaysHeld(const Progress& progress) {
  const std::uint64_t before = progress();
  std::this_thread::sleep_for(kQuiet);
  return progress() == before;
}

bool MakesProgress(const Progress& progress) {
  const std::uint64_t before = progress();
  return WaitUntil([&] { return progress() > before + 2; });
}

// Swaps the open volume's device for a slow one over it, `size` bytes large.
void SlowDownVolume(Recovery& recovery, std::uint64_t size, std::chrono::microseconds delay) {
  SlowDevice::reads = 0;
  recovery.VolumeContext.DeviceHandle =
      std::make_unique<SlowDevice>(std::move(recovery.VolumeContext.DeviceHandle), size, delay);
}

// What the page does: the worker runs on a thread started here, with WorkerActive set first.
class WorkerThreads : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void TearDown() override {
    page.ReleaseWorker();
    page.WorkerActive = 0;
    if (worker.joinable()) worker.join();
    CloseVolume(recovery);
    if (!destination.empty()) fs::remove_all(destination);
  }
  void Start(std::function<void()> job) {
    page.WorkerActive = 1;
    worker = std::thread([this, job = std::move(job)] {
      job();
      finished = true;
    });
  }
  // Pause, Resume, a stop question answered No, then one answered Yes; the worker must end.
  void PauseResumeAndStop(const Progress& progress = DeviceReads) {
    ASSERT_TRUE(WaitUntil([&] { return progress() > 3; })) << "the worker never got going";
    ASSERT_FALSE(finished) << "the job was too short to be paused";

    page.HoldWorker();  // Pause
    ASSERT_TRUE(WaitUntilHeld(progress));
    EXPECT_TRUE(StaysHeld(progress));
    EXPECT_FALSE(finished);
    page.ReleaseWorker();  // Resume
    EXPECT_TRUE(MakesProgress(progress));

    page.HoldWorker();  // the stop question is open
    ASSERT_TRUE(WaitUntilHeld(progress));
    EXPECT_TRUE(StaysHeld(progress));
    page.ReleaseWorker();  // No
    EXPECT_TRUE(MakesProgress(progress));
    ASSERT_FALSE(finished) << "the job was too short for the stop question";

    page.HoldWorker();  // asked again
    ASSERT_TRUE(WaitUntilHeld(progress));
    page.WorkerActive = 0;  // Yes
    page.ReleaseWorker();
    EXPECT_TRUE(WaitUntil([this] { return finished.load(); }));
  }

  std::thread worker;
  std::atomic<bool> finished{false};
  ThreadedPage page;
  std::string destination;
  SaveRun run;
};

TEST_F(WorkerThreads, ScanIsHeldResumedAndStopped) {
  ASSERT_TRUE(test::OpenImageAsDrive(recovery, test::FixturePath("fat16.img")));
  SlowDownVolume(recovery, recovery.VolumeContext.DeviceHandle->Size(), 2ms);
  std::uint32_t scanned = 2;
  Start([&] { scanned = ScanJob(recovery, 0, page); });
  PauseResumeAndStop();
  worker.join();
  EXPECT_EQ(scanned, 0u);                      // stopped
  ASSERT_NE(recovery.Tree.RootItem, nullptr);  // with what was found so far
}

TEST_F(WorkerThreads, PartitionSweepIsHeldResumedAndStopped) {
  CloseVolume(recovery);
  recovery.VolumeContext.OpenVolumeOn(
      std::make_unique<SlowDevice>(nullptr, std::uint64_t{4} << 30, 2ms), "memory");
  SlowDevice::reads = 0;
  recovery.VolumeContext.Partition.TotalSectors =
      recovery.VolumeContext.DeviceHandle->Size() / kSectorSize;
  Start(
      [&] { SearchLostPartitions(recovery.VolumeContext, recovery.LostPartitionList, page, 255); });
  PauseResumeAndStop();
  worker.join();
  EXPECT_TRUE(recovery.LostPartitionList.empty());
}

// A save of one file of 1 GiB, whose clusters run on past the fixture into made-up zeros:
// paused, resumed and stopped in the middle of the file.
class WorkerThreadsOnLargeFile : public WorkerThreads {
 protected:
  static constexpr std::uint64_t kFileBytes = std::uint64_t{1} << 30;

  void SetUp() override {
    RecoveredItem donor;
    ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
    destination = test::MakeTempFolder();
    test::ResetSaveSettings(run, destination);
    RecoveredItem* big = test::AddItem(recovery, recovery.Tree.RootItem, u"big.bin", false, donor);
    big->Size = kFileBytes;  // its short chain does not fit: the clusters are read in a row
    // The volume is made large enough to hold those clusters.
    PartitionRecord& p = recovery.VolumeContext.Partition;
    const std::uint64_t sectors = p.TotalSectors + 2 * kFileBytes / kSectorSize;
    p.TotalSectors = sectors;
    SlowDownVolume(recovery, sectors * kSectorSize + p.StartSector * kSectorSize, 3ms);
    SetCheckMark(recovery.Tree.RootItem, 1);
    RecountSelection(recovery.Tree);
  }
  std::uint64_t OutputBytes() {
    std::error_code error;
    const auto size = fs::file_size(destination + "/Undelete0/big.bin", error);
    return error ? 0 : size;
  }
};

TEST_F(WorkerThreadsOnLargeFile, PauseAndStopInsideTheFile) {
  Start([&] { SaveThreadProc(recovery, page, run); });
  ASSERT_TRUE(WaitUntil([&] { return OutputBytes() > (std::uint64_t{1} << 20); }));
  PauseResumeAndStop();
  worker.join();
  EXPECT_TRUE(page.WaitFor(WM_WORKER_DONE));
  EXPECT_EQ(run.LastSaveResult, 0u);
  // The file cut short is gone; no message claims success or a write failure.
  EXPECT_FALSE(fs::exists(destination + "/Undelete0/big.bin"));
  for (const std::string& box : page.Boxes()) {
    EXPECT_EQ(box.find(LoadString(198)), std::string::npos);
    EXPECT_EQ(box.find(LoadString(244)), std::string::npos);
  }
}

TEST_F(WorkerThreadsOnLargeFile, PauseAndStopInsideTheFileWhilePacking) {
  run.Settings.CompressOutput = 1;
  Start([&] { SaveThreadProc(recovery, page, run); });
  ASSERT_TRUE(WaitUntil([&] { return OutputBytes() > (std::uint64_t{1} << 20); }));
  PauseResumeAndStop();
  worker.join();
  EXPECT_EQ(run.LastSaveResult, 0u);
  EXPECT_FALSE(fs::exists(destination + "/Undelete0/big.bin"));
  // The archive got nothing and is not left behind half made.
  for (const auto& entry : fs::directory_iterator(destination)) {
    EXPECT_NE(entry.path().extension(), ".zip") << entry.path();
  }
}

// The ZIP step of a large working copy that does not compress: paused, resumed and stopped
// while the archive is written. The archive goes; the working copy stays.
TEST_F(WorkerThreads, PackingIsHeldResumedAndStopped) {
  destination = test::MakeTempFolder();
  test::ResetSaveSettings(run, destination);
  run.DestinationPath = destination + "/Undelete0";
  ASSERT_EQ(::mkdir(run.DestinationPath.c_str(), 0755), 0);
  {
    std::vector<std::uint8_t> noise(std::size_t{96} << 20);
    std::uint64_t x = 88172645463325252ULL;
    for (std::uint8_t& byte : noise) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      byte = static_cast<std::uint8_t>(x);
    }
    std::ofstream(run.DestinationPath + "/noise.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(noise.data()),
               static_cast<std::streamsize>(noise.size()));
  }
  int error = 0;
  const FolderHandle base = FolderHandle::Open(destination, error);
  ASSERT_EQ(error, 0);
  ArchiveClose closed = ArchiveClose::Written;
  std::string archive;
  ArchiveWriter& archives = run.Archives;
  archives.SaveRoot = run.DestinationPath;
  page.WorkerActive = 1;
  ASSERT_EQ(archives.StartNextArchive(page), 1u);
  archive = archives.ArchivePath(run.DestinationPath, archives.ArchiveNumber);
  ASSERT_TRUE(
      archives.AddFileToArchive(page, std::uint64_t{96} << 20, base, "Undelete0/noise.bin"));
  // libzip writes into a temporary file beside the archive and renames it at the end.
  const Progress written = [&] {
    std::uint64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(destination)) {
      const std::string name = entry.path().filename().string();
      std::error_code sizeError;
      if (name.starts_with(fs::path(archive).filename().string() + ".")) {
        bytes += entry.file_size(sizeError);
      }
    }
    return bytes;
  };
  Start([&] { closed = archives.CloseArchive(page); });
  PauseResumeAndStop(written);
  worker.join();
  EXPECT_EQ(closed, ArchiveClose::Stopped);
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_EQ(written(), 0u);
  EXPECT_EQ(archives.UnarchivedCopies().count("Undelete0/noise.bin"), 1u);
  EXPECT_EQ(fs::file_size(run.DestinationPath + "/noise.bin"), std::uint64_t{96} << 20);
}

}  // namespace
}  // namespace velmora
