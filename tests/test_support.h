// Shared helpers of the engine tests: fixture paths, manifests, a page that records messages,
// and opening a fixture image as the volume.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/output_file.h"
#include "scan/recovery.h"
#include "volume/recovered_item.h"
#include "worker/worker_page.h"

namespace velmora::test {

// Unpacked fixture image `name` (e.g. "fat16.img"). A missing one fails the test (with its path)
// and gives "".
std::string FixturePath(const std::string& name);

struct ManifestLine {
  std::string Kind;  // file, dir, stream
  std::string Path;  // from the root, "/"-separated
  std::uint64_t Size = 0;
  std::string Sha256;  // "-" for folders
  std::string State;   // live, deleted, overwritten
  std::string Note;
};
// The manifest beside a fixture image (name without .img), or of the sample image. A manifest
// that is missing, holds no line, or holds a line of too few columns fails the test. Lines of
// the four-column layout "kind path size state" have no hash.
std::vector<ManifestLine> ReadManifest(const std::string& imageName);

// A manifest line of a disk image holding several volumes, with its path as the listing names it.
struct VolumeManifestLine {
  ManifestLine Line;
  std::string ListedPath;  // without the leading "/"; the scanner_name= word replaces the name
};
// The lines of manifest `imageName` whose note carries start=`startSector`; none fails the test.
std::vector<VolumeManifestLine> VolumeManifest(const std::string& imageName,
                                               std::uint64_t startSector);

struct RecordedMessage {
  std::uint32_t Message;
  std::uint64_t WParam;
  std::uint64_t LParam;
};

class RecordingPage : public WorkerPage {
 public:
  void SendMessage(std::uint32_t message, std::uint64_t wParam, std::uint64_t lParam) override {
    Messages.push_back({message, wParam, lParam});
    if (OnMessage) OnMessage(message, wParam, lParam);
  }
  void DestinationChanged(const std::string& path, std::uint64_t forBurn) override {
    Destinations.push_back(path);
    WorkerPage::DestinationChanged(path, forBurn);
  }
  void SetStatusText(const TableText& text) override { StatusTexts.push_back(text.English()); }
  void StopAnimation() override {}
  void Redraw() override {}
  void StopTimer() override {}
  MessageAnswer ShowMessage(const TableText& text, const TableText&, MessageIcon,
                            MessageButtons buttons) override {
    Boxes.push_back(text.English());
    return buttons == MessageButtons::YesNo ? YesNoAnswer : MessageAnswer::Ok;
  }
  bool AskNewName(std::string& name) override {
    if (NewNames.empty()) return false;
    name = NewNames.front();
    NewNames.erase(NewNames.begin());
    return true;
  }

  // Forgets what was recorded and the answers set, as a new page would; the worker's flag and
  // gate stay the page's.
  void Clear() {
    Messages.clear();
    Destinations.clear();
    StatusTexts.clear();
    Boxes.clear();
    NewNames.clear();
    YesNoAnswer = MessageAnswer::No;
    OnMessage = nullptr;
  }

  std::vector<RecordedMessage> Messages;
  std::vector<std::string> Destinations;  // paths sent with WM_DESTINATION_CHANGED
  std::vector<std::string> StatusTexts;
  std::vector<std::string> Boxes;
  std::vector<std::string> NewNames;
  MessageAnswer YesNoAnswer = MessageAnswer::No;
  std::function<void(std::uint32_t, std::uint64_t, std::uint64_t)> OnMessage;
};

// Opens `path` as a logical drive (primed from libblkid's file-system name and the size) and
// prepares it; false when that fails.
bool OpenImageAsDrive(Recovery& recovery, const std::string& path);
// The whole content of a file (a fixture image), empty when unreadable.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
// Opens `bytes` as an in-memory logical drive primed with `fileSystemName` ("FAT", "FAT32",
// "NTFS") and prepares it; false when that fails.
bool OpenBytesAsDrive(Recovery& recovery, std::vector<std::uint8_t> bytes,
                      const std::string& fileSystemName);
// Runs the scan job on the prepared volume with a silent page.
std::uint32_t ScanPrepared(Recovery& recovery, bool deletedOnly, WorkerPage& page);

// Opens and prepares, then runs the scan job; returns its result.
std::uint32_t ScanImage(Recovery& recovery, const std::string& path, bool deletedOnly,
                        WorkerPage& page);

// Item at a "/"-separated path of UTF-8 names below the root, or null.
const RecoveredItem* FindItem(const Recovery& recovery, const std::string& path);
// Items that more than one link of the tree leads to (each should have exactly one place).
std::vector<const RecoveredItem*> ItemsReachedTwice(const Recovery& recovery);
// Every item below the root with its "/"-joined path of UTF-8 names, depth first; fails the
// test when an item is reached twice.
std::vector<std::pair<std::string, const RecoveredItem*>> ItemsWithPaths(const Recovery& recovery);
// Every item below the root as "path" (folders end in "/"), depth first.
std::vector<std::string> ListPaths(const Recovery& recovery);

struct CliResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};
// Runs velmora-undelete-cli with `args` (shell words), no standard input; captures both outputs.
// `launcher` (shell words) goes in front of the program, e.g. to run it as another user.
CliResult RunCli(const std::string& args, const std::string& launcher = {});

// Makes at `path` a 40 MiB FAT16 image (mkfs.vfat, mcopy) holding at its root one live file per
// stem of `stems` (13 UTF-16 units each), named stem + ".txt", holding "file <i>\n". mcopy writes
// placeholder long names whose units are then replaced by the stems: the long-name checksum
// covers only the short name, so the names may hold what no tool writes ("/", control
// characters, unpaired surrogates). False when a tool or the patch fails.
bool MakeFatImageWithNames(const std::string& path, const std::vector<std::u16string>& stems);

// True when `tool` is on the PATH.
bool HasTool(const std::string& tool);

// Oracle tools: the programs tests compare with or make images with (The Sleuth Kit, xorriso,
// unzip, mtools, strace, ...). scripts/setup installs them, and scripts/test sets
// VELMORA_REQUIRE_ORACLES: then a missing one fails the test instead of skipping it.
bool OraclesRequired();
// "not installed: A, B" for the tools of `tools` that are not on the PATH; empty when all are.
std::string MissingTools(std::initializer_list<std::string> tools);
// For a check that only the tools can make, in a test that goes on without it: true when all of
// `tools` are on the PATH; otherwise false, and a failure when VELMORA_REQUIRE_ORACLES is set.
bool HaveOracles(std::initializer_list<std::string> tools);

}  // namespace velmora::test

// Skips the test (from its body or SetUp) when one of the oracle tools is not on the PATH, or
// fails it when VELMORA_REQUIRE_ORACLES is set.
#define VELMORA_REQUIRE_TOOLS(...)                                                     \
  do {                                                                                 \
    const std::string velmora_missing_ = ::velmora::test::MissingTools({__VA_ARGS__}); \
    if (velmora_missing_.empty()) break;                                               \
    if (::velmora::test::OraclesRequired())                                            \
      FAIL() << velmora_missing_ << " (VELMORA_REQUIRE_ORACLES is set)";               \
    GTEST_SKIP() << velmora_missing_;                                                  \
  } while (0)

namespace velmora::test {

// One entry of a listing, ours or a peer tool's.
struct ListedEntry {
  std::string Path;  // from the root, "/"-separated, UTF-8
  bool Folder = false;
  bool Deleted = false;
  std::uint64_t Size = 0;
  std::string Address;  // fls: the metadata address ("103-128-1"); ours: the item's Key
};
// The entries `fls -l <options> IMAGE` prints (options such as "-r -d -p").
std::vector<ListedEntry> FlsEntries(const std::string& image, const std::string& options);
// Every item below the root, depth first.
std::vector<ListedEntry> TreeEntries(const Recovery& recovery);

// An output sink in memory; after `capacity` bytes every write fails (a full destination).
class MemorySink final : public OutputSink {
 public:
  explicit MemorySink(std::uint64_t capacity = ~std::uint64_t{0}) : capacity_(capacity) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    ++Writes;
    if (Bytes.size() + bytes.size() > capacity_) return false;
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return true;
  }
  std::vector<std::uint8_t> Bytes;
  int Writes = 0;

 private:
  std::uint64_t capacity_;
};

// SHA-256 of bytes, as lowercase hex.
std::string Sha256Hex(const std::vector<std::uint8_t>& bytes);

}  // namespace velmora::test
