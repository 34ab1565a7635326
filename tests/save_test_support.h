// Helpers shared by the save, archive and recover tests: temporary folders, hand-built trees
// over a scanned fixture, and running a save.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "output/save_run.h"
#include "platform/device.h"
#include "test_support.h"
#include "volume/recovered_item.h"

namespace velmora::test {

// A new empty folder below the test temporary folder, removed with all it holds when the test
// program ends.
std::string MakeTempFolder();
// Every entry below `folder` as a sorted list of "/"-separated relative paths (folders end in "/").
std::vector<std::string> ListFolder(const std::string& folder);
// Scans fat16.img (all entries) and empties the tree below the root, keeping README.TXT's
// first cluster and size in `donor` so that hand-made items have real content.
bool StartHandBuiltTree(Recovery& recovery, RecoveredItem& donor);
// Appends an item to the end of `parent`'s children; a file takes the donor's content.
RecoveredItem* AddItem(Recovery& recovery, RecoveredItem* parent, const std::u16string& name,
                       bool folder, const RecoveredItem& donor);
// Resets the saving settings of `run` to a plain save into `destination`.
void ResetSaveSettings(SaveRun& run, const std::string& destination);
// Ticks the whole tree, recounts, runs SaveThreadProc with `run`; returns its LastSaveResult.
std::uint32_t SaveEverything(Recovery& recovery, WorkerPage& page, SaveRun& run);

// The bytes of an image as a source whose reads call OnRead first (once set): a test's hook
// between two blocks of a file being saved.
class HookedDevice final : public Device {
 public:
  explicit HookedDevice(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  std::uint64_t Size() const override { return bytes_.size(); }
  std::function<void(std::uint64_t offset)> OnRead;

 private:
  std::vector<std::uint8_t> bytes_;
};

// A new NTFS image (mkntfs) mounted by ntfs-3g with `options` on a folder of its own, as a
// destination; unmounted and removed when it goes. Mounted() is false without root or FUSE.
class NtfsMount {
 public:
  NtfsMount(std::uint64_t megabytes, const std::string& options);
  ~NtfsMount();
  NtfsMount(const NtfsMount&) = delete;
  NtfsMount& operator=(const NtfsMount&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Folder() const { return folder_; }
  const std::string& Image() const { return image_; }
  // Flushes and unmounts, for a test that then reads the image as a source.
  void Unmount();

 private:
  std::string work_;
  std::string image_;
  std::string folder_;
  bool mounted_ = false;
};

}  // namespace velmora::test
