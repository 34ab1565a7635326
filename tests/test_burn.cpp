// Burning through libburn's "stdio:" pseudo drives: image files, a loop block device, a FIFO
// drained slowly and /dev/full. Every disc is read back with xorriso, never with our own reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "output/burn_engine.h"
#include "output/burning_kit.h"
#include "output/save_run.h"
#include "presentation/string_table.h"
#include "save_test_support.h"
#include "scan/source_session.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Standard output and error of a shell command, and its exit status.
struct CommandResult {
  int Status = -1;
  std::string Output;
};
CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.Output.append(buffer.data(), got);
  result.Status = ::pclose(pipe);
  return result;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Every path on the disc in `image` as xorriso's -find prints it; `readFs` "norock" reads the
// Joliet tree instead of the Rock Ridge one.
std::set<std::string> DiscPaths(const std::string& image, const std::string& readFs = "any") {
  const CommandResult run = RunCommand("xorriso -read_fs " + readFs +
                                       " -indev stdio:" + Quoted(image) + " -find / 2>/dev/null");
  std::set<std::string> paths;
  std::size_t at = 0;
  while (at < run.Output.size()) {
    const std::size_t end = std::min(run.Output.find('\n', at), run.Output.size());
    const std::string line = run.Output.substr(at, end - at);
    if (line.size() > 2 && line.front() == '\'' && line.back() == '\'' && line != "'/'") {
      paths.insert(line.substr(1, line.size() - 2));
    }
    at = end + 1;
  }
  return paths;
}

int SessionCount(const std::string& image) {
  const CommandResult run = RunCommand("xorriso -indev stdio:" + Quoted(image) + " -toc");
  int sessions = 0;
  for (std::size_t at = run.Output.find("ISO session"); at != std::string::npos;
       at = run.Output.find("ISO session", at + 1)) {
    ++sessions;
  }
  return sessions;
}

std::string VolumeId(const std::string& image) {
  const CommandResult run = RunCommand("xorriso -indev stdio:" + Quoted(image) + " -pvd_info");
  const auto at = run.Output.find("Volume Id    : ");
  if (at == std::string::npos) return {};
  const auto start = at + 15;
  return run.Output.substr(start, run.Output.find('\n', start) - start);
}

bool Extract(const std::string& image, const std::string& to) {
  return RunCommand("xorriso -osirrox on -indev stdio:" + Quoted(image) + " -extract / " +
                    Quoted(to))
             .Status == 0;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return t.find(text) != std::string::npos; });
}

// The progress message sent last before WM_WORKER_DONE.
test::RecordedMessage LastProgress(const test::RecordingPage& page) {
  test::RecordedMessage last{};
  for (const test::RecordedMessage& message : page.Messages) {
    if (message.Message == WM_WORKER_PROGRESS) last = message;
  }
  return last;
}

// Every intact file of the manifest that the scan listed is below `root` (as saved, or with the
// clash prefix of a same-named stream) with the manifest's hash. Returns how many were checked.
int CheckManifest(const Recovery& recovery, const std::string& imageName, const std::string& root) {
  int checked = 0;
  for (const test::ManifestLine& line : test::ReadManifest(imageName)) {
    if (line.Kind != "file" || line.State == "overwritten" || line.Size == 0) continue;
    if (line.Note.find("contiguous=no") != std::string::npos && line.State != "live") continue;
    const std::string path = line.Path.substr(line.Path[0] == '/' ? 1 : 0);
    if (!test::FindItem(recovery, path))
      continue;  // not listed by this scan (see the manifest notes)
    SCOPED_TRACE(line.Path);
    const auto slash = path.rfind('/');
    const std::string folder =
        root + "/" + (slash == std::string::npos ? "" : path.substr(0, slash));
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    bool found = false;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      const std::string saved = entry.path().filename().string();
      const bool named =
          saved == name || (saved[0] == '#' && saved.size() > name.size() &&
                            saved.compare(saved.size() - name.size(), name.size(), name) == 0);
      if (named && entry.is_regular_file() &&
          test::Sha256Hex(test::ReadWholeFile(entry.path())) == line.Sha256) {
        found = true;
      }
    }
    EXPECT_TRUE(found);
    ++checked;
  }
  return checked;
}

class BurnTest : public ::testing::Test {
 public:
  Recovery recovery;

 protected:
  void SetUp() override {
    VELMORA_REQUIRE_TOOLS("xorriso");
    ASSERT_TRUE(Burner().Ready()) << Burner().LastError();
    work = test::MakeTempFolder();
    ASSERT_FALSE(work.empty());
    cache = work + "/cache";
    fs::create_directory(cache);
    test::ResetSaveSettings(saveRun, cache);
  }
  void TearDown() override {
    CloseVolume(recovery);
    page.WorkerActive = 0;
    if (!work.empty()) fs::remove_all(work);
  }
  std::uint32_t BurnAll(test::RecordingPage& runPage, const std::string& address,
                        bool compress = false) {
    Burner().SetRecorder(address);
    saveRun.Settings.CompressOutput = compress ? 1 : 0;
    SetCheckMark(recovery.Tree.RootItem, 1);
    RecountSelection(recovery.Tree);
    runPage.WorkerActive = 1;
    BurnThreadProc(recovery, runPage, job);
    runPage.WorkerActive = 0;
    return job.LastBurnResult;
  }
  std::uint32_t BurnAll(const std::string& address, bool compress = false) {
    return BurnAll(page, address, compress);
  }
  std::string work;
  std::string cache;
  test::RecordingPage page;
  SaveRun saveRun;
  BurnJob job{saveRun};
};

// A blank medium (an image file not made yet): the disc's root holds Undelete0 with every
// ticked item under Rock Ridge and Joliet names alike, the files with the manifest's hashes,
// labelled "Velmora"; the cache is gone afterwards.
TEST_F(BurnTest, PlainBurnOfFatAndNtfsSelectionsReadsBack) {
  for (const std::string image : {"fat16", "ntfs"}) {
    SCOPED_TRACE(image);
    ASSERT_EQ(test::ScanImage(recovery, test::FixturePath(image + ".img"), true, page), 1u);
    page.Clear();
    const std::string disc = work + "/" + image + ".iso";
    ASSERT_EQ(BurnAll(PseudoDriveAddress(disc)), 1u) << ::testing::PrintToString(page.Boxes);
    EXPECT_TRUE(Contains(page.Boxes, LoadString(264)));
    EXPECT_TRUE(Contains(page.StatusTexts, LoadString(225)));
    EXPECT_TRUE(Contains(page.StatusTexts, LoadString(226)));
    EXPECT_EQ(LastProgress(page).WParam, 1u);
    EXPECT_EQ(LastProgress(page).LParam, 1u);
    EXPECT_EQ(page.Messages.back().Message, WM_WORKER_DONE);

    EXPECT_EQ(VolumeId(disc), "Velmora");
    EXPECT_EQ(SessionCount(disc), 1);
    const std::set<std::string> rockRidge = DiscPaths(disc);
    EXPECT_TRUE(rockRidge.count("/Undelete0"));
    for (const std::string& path : rockRidge) EXPECT_EQ(path.rfind("/Undelete0", 0), 0u) << path;
    // Every item of the tree is on the disc by its name (a named stream as FILE:STREAM).
    if (image == "fat16") {
      std::set<std::string> expected;
      for (std::string path : test::ListPaths(recovery)) {
        if (path.back() == '/') path.pop_back();
        expected.insert("/Undelete0/" + path);
      }
      expected.insert("/Undelete0");
      EXPECT_EQ(rockRidge, expected);
    }
    // Joliet keeps the same names, but for the ":" of a named stream, which it cannot hold.
    std::set<std::string> joliet;
    for (std::string path : rockRidge) {
      std::replace(path.begin(), path.end(), ':', '_');
      joliet.insert(path);
    }
    EXPECT_EQ(DiscPaths(disc, "norock"), joliet);
    if (image == "ntfs") {
      EXPECT_TRUE(rockRidge.count("/Undelete0/streams/deleted_with_stream.txt:extra"));
      EXPECT_TRUE(joliet.count("/Undelete0/streams/deleted_with_stream.txt_extra"));
    }

    const std::string extracted = work + "/extracted_" + image;
    ASSERT_TRUE(Extract(disc, extracted));
    EXPECT_GT(CheckManifest(recovery, image, extracted + "/Undelete0"), 3);
    EXPECT_TRUE(test::ListFolder(cache).empty());
    CloseVolume(recovery);
  }
}

// Archives go into a new folder beside an existing "Temp", land in the disc's root, test clean
// with unzip, and are deleted afterwards; the old Temp and its file stay and are not burned.
TEST_F(BurnTest, CompressedBurnLeavesAnExistingTempFolderAlone) {
  fs::create_directory(cache + "/Temp");
  std::ofstream(cache + "/Temp/mine.txt") << "not for the disc";
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat32.img"), true, page), 1u);
  page.Clear();
  const std::string disc = work + "/zip.iso";
  ASSERT_EQ(BurnAll(PseudoDriveAddress(disc), true), 1u) << ::testing::PrintToString(page.Boxes);
  EXPECT_TRUE(Contains(page.StatusTexts, LoadString(229)));
  const std::set<std::string> paths = DiscPaths(disc);
  ASSERT_FALSE(paths.empty());
  for (const std::string& path : paths) {
    EXPECT_EQ(path.find('/', 1), std::string::npos) << path;  // in the root
    EXPECT_EQ(path.substr(path.size() - 4), ".zip") << path;
  }
  const std::string extracted = work + "/extracted";
  ASSERT_TRUE(Extract(disc, extracted));
  if (test::HaveOracles({"unzip"})) {
    for (const std::string& path : paths) {
      EXPECT_EQ(RunCommand("unzip -tq " + Quoted(extracted + path)).Status, 0) << path;
    }
  }
  EXPECT_EQ(test::ListFolder(cache), (std::vector<std::string>{"Temp/", "Temp/mine.txt"}));
  std::ifstream kept(cache + "/Temp/mine.txt");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "not for the disc");
}

// A medium that already holds a session made by xorriso (with Rock Ridge names, or Joliet
// names only as Windows writes them): the new session shows the old files and the new folder; a
// second burn of the same cache name gets a free name beside the first.
TEST_F(BurnTest, AppendableMediumKeepsItsFilesInTheNewSession) {
  const std::string old = work + "/old";
  fs::create_directory(old);
  std::ofstream(old + "/Old Letter.txt") << "written before";
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  const struct Case {
    std::string name;
    std::string options;
  } cases[] = {{"rock ridge", ""}, {"joliet only", "-rockridge off -joliet on "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string disc = work + "/" + c.name + ".iso";
    ASSERT_EQ(RunCommand("xorriso -outdev stdio:" + Quoted(disc) + " " + c.options + "-map " +
                         Quoted(old) + " /Archive -commit")
                  .Status,
              0);
    ASSERT_EQ(SessionCount(disc), 1);
    for (int burn = 1; burn <= 2; ++burn) {
      SCOPED_TRACE(burn);
      page.Clear();
      ASSERT_EQ(BurnAll(PseudoDriveAddress(disc)), 1u) << ::testing::PrintToString(page.Boxes);
      EXPECT_EQ(SessionCount(disc), 1 + burn);
    }
    const std::set<std::string> paths = DiscPaths(disc);
    EXPECT_TRUE(paths.count("/Archive/Old Letter.txt"));
    EXPECT_TRUE(paths.count("/Undelete0/Old Photos/Winter/Snow.png"));
    EXPECT_TRUE(paths.count("/Undelete0_1/Old Photos/Winter/Snow.png"));
    EXPECT_EQ(DiscPaths(disc, "norock"), paths);
    EXPECT_EQ(VolumeId(disc), "Velmora");
    const std::string extracted = work + "/extracted " + c.name;
    ASSERT_TRUE(Extract(disc, extracted));
    std::ifstream letter(extracted + "/Archive/Old Letter.txt");
    std::string text;
    std::getline(letter, text);
    EXPECT_EQ(text, "written before");
    EXPECT_GT(CheckManifest(recovery, "fat16", extracted + "/Undelete0_1"), 3);
  }
}

// A loop block device of fixed size stands in for a small medium.
TEST_F(BurnTest, MediumTooSmallWritesNothingAndDeletesTheCache) {
  const std::string backing = work + "/small.img";
  { std::ofstream(backing).close(); }
  fs::resize_file(backing, 64 * 1024);
  const CommandResult attach = RunCommand("losetup -f --show " + Quoted(backing));
  if (attach.Status != 0 || attach.Output.rfind("/dev/", 0) != 0) {
    // Not a missing tool: without root, or in a container, no loop device can be attached.
    GTEST_SKIP() << "no loop device (needs root): " << attach.Output;
  }
  const std::string device = attach.Output.substr(0, attach.Output.find('\n'));
  struct Detach {
    std::string Device;
    ~Detach() { RunCommand("losetup -d " + Device); }
  } detach{device};

  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  page.Clear();
  EXPECT_EQ(BurnAll(PseudoDriveAddress(device)), 0u);
  EXPECT_TRUE(Contains(page.Boxes, LoadString(189))) << ::testing::PrintToString(page.Boxes);
  EXPECT_FALSE(Contains(page.Boxes, LoadString(264)));
  EXPECT_EQ(LastProgress(page).WParam, 0u);
  EXPECT_EQ(LastProgress(page).LParam, 1u);
  // A burn that does not start leaves no cache behind.
  EXPECT_TRUE(test::ListFolder(cache).empty());
  const std::vector<std::uint8_t> bytes = test::ReadWholeFile(backing);
  ASSERT_EQ(bytes.size(), 64u * 1024u);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

// Drains a FIFO slowly, so that a write to it takes seconds.
class SlowReader {
 public:
  explicit SlowReader(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
    thread_ = std::thread([this] {
      std::array<char, 2048> block{};
      while (!stop_.load()) {
        const ssize_t got = ::read(fd_, block.data(), block.size());
        if (got > 0) bytes_ += static_cast<std::uint64_t>(got);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~SlowReader() {
    stop_.store(true);
    thread_.join();
    ::close(fd_);
  }
  std::uint64_t Bytes() const { return bytes_.load(); }

 private:
  int fd_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> bytes_{0};
  std::thread thread_;
};

// The page notes, when the finalizing text comes, whether the kit had reported the end and
// whether the cache was still there.
class FinalizingPage : public test::RecordingPage {
 public:
  void SetStatusText(const TableText& text) override {
    test::RecordingPage::SetStatusText(text);
    if (text.English() == LoadString(226)) {
      ReportCameFirst = Job->BurnFinished.load() == 1;
      CacheWasThere = fs::exists(CacheFolder + "/Undelete0");
    }
  }
  std::string CacheFolder;
  const BurnJob* Job = nullptr;  // the burn whose report is looked at
  bool ReportCameFirst = false;
  bool CacheWasThere = false;
};

TEST_F(BurnTest, StopWhileWritingAbortsAndCleansUpAfterTheKitsReport) {
  const std::string fifo = work + "/slow";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  SlowReader reader(fifo);
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  FinalizingPage stopper;
  stopper.CacheFolder = cache;
  stopper.Job = &job;
  std::uint64_t need = 0;
  stopper.OnMessage = [&](std::uint32_t message, std::uint64_t, std::uint64_t lParam) {
    const bool burning = Contains(stopper.StatusTexts, LoadString(225));
    if (message == WM_WORKER_PROGRESS && burning && lParam > 1 && need == 0) {
      need = lParam;
      stopper.WorkerActive = 0;  // Stop, as the page's button does
    }
  };
  EXPECT_EQ(BurnAll(stopper, PseudoDriveAddress(fifo)), 0u);
  ASSERT_GT(need, 0u) << "the write ended before the first progress report";
  EXPECT_TRUE(stopper.ReportCameFirst);
  EXPECT_TRUE(stopper.CacheWasThere);
  EXPECT_TRUE(test::ListFolder(cache).empty());
  EXPECT_LT(Burner().GetWrittenSectors(), need);
  EXPECT_LT(reader.Bytes(), need * 2048);
  EXPECT_FALSE(Contains(stopper.Boxes, LoadString(264)));
  EXPECT_FALSE(Contains(stopper.Boxes, LoadString(262)));  // the user stopped it: no error
  EXPECT_EQ(LastProgress(stopper).WParam, 0u);
}

// Stopped while the cache is written: no burn, the cache is deleted with what was made before
// the stop, and the next save is a plain save again (BurnToDisc cleared).
TEST_F(BurnTest, StopWhileTheCacheIsWrittenDeletesTheCache) {
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  page.Clear();
  int created = 0;
  page.OnMessage = [&](std::uint32_t message, std::uint64_t, std::uint64_t) {
    if (message == WM_WORKER_PROGRESS && ++created == 3) page.WorkerActive = 0;
  };
  const std::string disc = work + "/never.iso";
  EXPECT_EQ(BurnAll(PseudoDriveAddress(disc)), 0u);
  EXPECT_TRUE(page.Boxes.empty()) << ::testing::PrintToString(page.Boxes);
  EXPECT_FALSE(Contains(page.StatusTexts, LoadString(226)));
  EXPECT_EQ(page.Messages.back().Message, WM_WORKER_DONE);
  EXPECT_GE(created, 3);
  EXPECT_TRUE(test::ListFolder(cache).empty()) << ::testing::PrintToString(test::ListFolder(cache));
  EXPECT_FALSE(fs::exists(disc) && fs::file_size(disc) > 0);
  EXPECT_EQ(saveRun.Settings.BurnToDisc, 0u);
  EXPECT_EQ(saveRun.Settings.CompressOutput, 0u);
}

// A 130-character name is created shortened to 108 characters in the cache, and that name
// reaches the disc.
TEST_F(BurnTest, LongNameIsShortenedInTheCacheAndKeptOnTheDisc) {
  RecoveredItem donor;
  ASSERT_TRUE(test::StartHandBuiltTree(recovery, donor));
  RecoveredItem* folder = test::AddItem(recovery, recovery.Tree.RootItem, u"Folder", true, donor);
  RecoveredItem* file =
      test::AddItem(recovery, folder, std::u16string(125, u'a') + u".jpeg", false, donor);
  const std::string disc = work + "/long.iso";
  ASSERT_EQ(BurnAll(PseudoDriveAddress(disc)), 1u) << ::testing::PrintToString(page.Boxes);
  const std::string shortened = std::string(94, 'a') + "_TRUNCATED.jpe";
  ASSERT_EQ(shortened.size(), 108u);
  EXPECT_EQ(ToUtf8(file->Name), shortened);
  EXPECT_TRUE(DiscPaths(disc).count("/Undelete0/Folder/" + shortened));
}

// The kit itself leaves out names longer than 110 characters, files and folders alike.
TEST_F(BurnTest, KitLeavesOutNamesLongerThan110Characters) {
  const std::string source = work + "/source";
  fs::create_directories(source + "/" + std::string(111, 'd'));
  fs::create_directories(source + "/inner");
  std::ofstream(source + "/" + std::string(110, 'k')) << "kept";
  std::ofstream(source + "/" + std::string(111, 'x')) << "left out";
  std::ofstream(source + "/inner/" + std::string(111, 'y')) << "left out";
  std::ofstream(source + "/" + std::string(111, 'd') + "/in.txt") << "left out";
  const std::string disc = work + "/kit.iso";
  BurningKit& kit = Burner();
  kit.SetRecorder(PseudoDriveAddress(disc));
  ASSERT_TRUE(kit.LockTray());
  ASSERT_NE(kit.GetMediaType(), 0u);
  ASSERT_NE(kit.IsWritableMedia(), 0u);
  ASSERT_NE(kit.TestUnitReady(), 0u);
  ASSERT_TRUE(kit.NewImage());
  ASSERT_TRUE(kit.ImportLastSession(0, "\\"));
  ASSERT_TRUE(kit.SetVolumeLabel("Velmora"));
  ASSERT_TRUE(kit.AddFolder("\\", source, "*.*", true, false));
  ASSERT_TRUE(kit.BuildImage());
  ASSERT_GT(kit.GetImageSectors(), 0u);
  ASSERT_GE(kit.GetFreeSectors(), kit.GetImageSectors());
  static std::atomic<int> reports{0};
  static std::atomic<int> failedReports{0};
  reports = 0;
  ASSERT_TRUE(kit.StartWrite(
      [](std::uint32_t, std::uint8_t failed, std::uintptr_t) {
        failedReports += failed;
        ++reports;
      },
      0));
  while (reports.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kit.EjectDisc();
  EXPECT_EQ(failedReports.load(), 0);
  EXPECT_EQ(DiscPaths(disc), (std::set<std::string>{"/" + std::string(110, 'k'), "/inner"}));
  // The drive scan runs once the kit has let its recorder go (this machine may have none).
  for (const RecorderInfo& recorder : ListRecorders())
    EXPECT_EQ(recorder.Address.rfind("/dev/", 0), 0u);
}

// Media the burn refuses or cannot write: every case ends without the success message.
TEST_F(BurnTest, FailedAndRefusedWritesAreReportedAsSuch) {
  std::ofstream(work + "/notes.txt") << "someone's notes";
  fs::create_directory(work + "/gone");
  const struct Case {
    std::string name;
    std::string drive;
    int message;
  } cases[] = {
      {"no medium: the image file's folder is missing", work + "/missing/disc.iso", 190},
      {"write fails", "/dev/full", 262},
      {"a file that is no image", work + "/notes.txt", 191},
      {"recorder not ready", work + "/gone/disc.iso", 263},
  };
  ASSERT_EQ(test::ScanImage(recovery, test::FixturePath("fat16.img"), true, page), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page.Clear();
    fs::remove_all(cache);
    fs::create_directory(cache);
    // The recorder goes away while the cache is written.
    page.OnMessage = [&](std::uint32_t message, std::uint64_t, std::uint64_t) {
      if (message == WM_DESTINATION_CHANGED && c.message == 263) fs::remove_all(work + "/gone");
    };
    EXPECT_EQ(BurnAll(PseudoDriveAddress(c.drive)), 0u);
    EXPECT_TRUE(Contains(page.Boxes, LoadString(c.message)))
        << ::testing::PrintToString(page.Boxes);
    EXPECT_FALSE(Contains(page.Boxes, LoadString(264)));
    EXPECT_EQ(LastProgress(page).WParam, 0u);
    // Refused or failed, the cache is gone all the same.
    EXPECT_TRUE(test::ListFolder(cache).empty())
        << ::testing::PrintToString(test::ListFolder(cache));
  }
  std::ifstream notes(work + "/notes.txt");
  std::string text;
  std::getline(notes, text);
  EXPECT_EQ(text, "someone's notes");
}

// Which files a burn may take as its image, told when the file is chosen.
TEST_F(BurnTest, ImageFileRefusals) {
  const std::string source = work + "/source.img";
  fs::copy_file(test::FixturePath("fat16.img"), source);
  struct stat sourceStat {};
  ASSERT_EQ(::stat(source.c_str(), &sourceStat), 0);
  std::ofstream(work + "/notes.txt") << "someone's notes";
  std::ofstream(work + "/empty.iso").close();
  // A real ISO image, made by a peer tool: a new session is added to it.
  const std::string iso = work + "/peer.iso";
  ASSERT_EQ(std::system(("xorriso -outdev " + Quoted(iso) + " -map " + Quoted(work + "/notes.txt") +
                         " /notes.txt >/dev/null 2>&1")
                            .c_str()),
            0);
  const struct Case {
    std::string path;
    int refusal;
  } cases[] = {
      {work + "/new.iso", 0},
      {work + "/empty.iso", 0},
      {iso, 0},
      {"/dev/full", 0},
      {source, 1318},
      {work + "/notes.txt", 1319},
      {test::FixturePath("fat32.img"), 1319},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ImageFileRefusal(c.path, &sourceStat), c.refusal);
  }
  EXPECT_EQ(ImageFileRefusal(source, nullptr), 1319);  // a source unknown: still no ISO image
}

// The command line burns to an image file and refuses to write over its own source.
TEST_F(BurnTest, CommandLineBurnsAndExitsZeroOnlyWhenTheWriteCompleted) {
  const std::string source = work + "/source.img";
  fs::copy_file(test::FixturePath("fat16.img"), source);
  std::ofstream(work + "/notes.txt") << "someone's notes";
  const std::string before = test::Sha256Hex(test::ReadWholeFile(source));
  const std::string disc = work + "/cli.iso";
  const struct Case {
    std::string drive;
    int exitCode;
    std::string message;
  } cases[] = {
      {"stdio:" + disc, 0, LoadString(264)},
      {"stdio:/dev/full", 1, LoadString(262)},
      {"stdio:" + source, 2, FormatString(1318, source)},
      {"stdio:" + work + "/notes.txt", 2, FormatString(1319, work + "/notes.txt")},
      {work + "/no-such-recorder", 2, "No recorder"},
      {"stdio:" + work + "/missing/cli.iso", 2, "No folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drive);
    const test::CliResult run = test::RunCli("burn " + Quoted(source) + " --drive " +
                                             Quoted(c.drive) + " --cache " + Quoted(cache));
    EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err;
    EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
  }
  EXPECT_TRUE(DiscPaths(disc).count("/Undelete0/Old Photos/Winter/Snow.png"));
  EXPECT_EQ(test::Sha256Hex(test::ReadWholeFile(source)), before);
  EXPECT_TRUE(test::ListFolder(cache).empty());
}

// The cache folder is resolved against the working folder and checked before the scan, each
// refusal with its reason.
TEST_F(BurnTest, CommandLineCacheIsResolvedAndCheckedFirst) {
  const std::string source = test::FixturePath("fat16.img");
  std::ofstream(work + "/plain.txt") << "not a folder";
  const struct Case {
    std::string cache;
    int exitCode;
    std::string message;
  } cases[] = {
      {"cache", 0, LoadString(264)},
      {"./cache/", 0, LoadString(264)},
      {"missing", 2, "No folder " + work + "/missing for the cache: No such file or directory."},
      {"plain.txt", 2, "The cache " + work + "/plain.txt is not a folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cache);
    fs::remove(work + "/relative.iso");
    const test::CliResult run = test::RunCli(
        "burn " + Quoted(source) + " --drive stdio:relative.iso --cache " + Quoted(c.cache),
        "cd " + Quoted(work) + " &&");
    EXPECT_EQ(run.ExitCode, c.exitCode) << run.Err;
    EXPECT_NE(run.Err.find(c.message), std::string::npos) << run.Err;
    // A refused cache stops the command before the scan.
    EXPECT_EQ(run.Err.find(LoadString(221)) == std::string::npos, c.exitCode != 0) << run.Err;
    EXPECT_EQ(fs::exists(work + "/relative.iso"), c.exitCode == 0);
    if (c.exitCode == 0) {
      EXPECT_TRUE(DiscPaths(work + "/relative.iso").count("/Undelete0/Old Photos/Winter/Snow.png"));
    }
  }
  EXPECT_TRUE(test::ListFolder(cache).empty());
}

// A burn of files that could not be read whole completes, but says so: its closing message
// counts them and the command line names each and exits 3, with --zip too.
TEST_F(BurnTest, CommandLineBurnOfIncompleteFilesWarnsAndExits3) {
  // ntfs.img cut inside contiguous_text.txt (clusters 4642-4678 of 4 KiB), as a failed copy ends.
  std::vector<std::uint8_t> bytes = test::ReadWholeFile(test::FixturePath("ntfs.img"));
  ASSERT_GT(bytes.size(), 4652u * 4096);
  bytes.resize(4652 * 4096);
  const std::string source = work + "/cut.img";
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  for (const bool zip : {false, true}) {
    SCOPED_TRACE(zip ? "compressed" : "plain");
    const std::string disc = work + (zip ? "/zip.iso" : "/plain.iso");
    const test::CliResult run =
        test::RunCli("burn " + Quoted(source) + " --drive stdio:" + Quoted(disc) + " --cache " +
                     Quoted(cache) + (zip ? " --zip" : ""));
    EXPECT_EQ(run.ExitCode, 3) << run.Err;
    std::size_t warned = 0;
    for (auto at = run.Err.find("Warning: "); at != std::string::npos;
         at = run.Err.find("Warning: ", at + 1)) {
      ++warned;
    }
    EXPECT_NE(run.Err.find(FormatString(321, std::to_string(warned))), std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Err.find(LoadString(264)), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Warning: Undelete0/deleted_in_live/contiguous_text.txt" +
                           std::string(zip ? " in the disc's archives" : " on the disc") +
                           " is incomplete: bytes 40960-149999 could not be read"),
              std::string::npos)
        << run.Err;
    EXPECT_FALSE(DiscPaths(disc).empty());
  }
}

}  // namespace
}  // namespace velmora
