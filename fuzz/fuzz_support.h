// What the fuzz targets share: the fixture images as seeds, a device view that the volume can own
// while the image stays with the target, and reading every item of a scanned recovery.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/device.h"
#include "scan/recovery.h"

namespace velmora::fuzz {

// The unpacked bytes of a committed fixture image ("fat16.img", "sample.img"), cut to `limit`
// bytes when it is longer. Aborts when the archive is missing: a target without its seed is
// useless.
std::vector<std::uint8_t> LoadFixture(const std::string& name, std::size_t limit = SIZE_MAX);

// Reads through to a device that outlives the volume, so CloseVolume does not free it; reads
// that touch sectors [badFirst, badFirst + badCount) fail, as on a damaged disk.
class BorrowedDevice final : public Device {
 public:
  explicit BorrowedDevice(Device& device, std::uint64_t badFirst = 0, std::uint64_t badCount = 0)
      : device_(device), badFirst_(badFirst), badCount_(badCount) {}
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (badCount_ != 0 && !buffer.empty() && offset / 512 < badFirst_ + badCount_ &&
        (offset + buffer.size() - 1) / 512 >= badFirst_) {
      return false;
    }
    return device_.ReadAt(offset, buffer);
  }
  std::uint64_t Size() const override { return device_.Size(); }

 private:
  Device& device_;
  std::uint64_t badFirst_;
  std::uint64_t badCount_;
};

// Reads every item of the tree the way saving and the preview do, into a sink that keeps
// nothing; items larger than `maxBytes` are skipped, and reading ends once `budget` bytes are
// read, so that one input cannot take minutes.
void ReadEveryItem(const Recovery& recovery, std::uint64_t maxBytes, std::uint64_t budget);

}  // namespace velmora::fuzz
