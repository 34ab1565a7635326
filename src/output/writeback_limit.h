// Keeps what a save has written but the destination's device has not yet taken within a bound.
// Without it a save of a few GB to a slow stick "ends" while the data is still in memory: the
// progress and the time remaining run far ahead of the device, and a write the device then fails
// is never reported.
#pragma once

#include <cstdint>

namespace velmora {

class WritebackLimit {
 public:
  // Data written before the destination's file system is flushed again.
  static constexpr std::uint64_t kBoundBytes = 64ull << 20;

  // `folderFd`: any descriptor on the destination's file system (not owned). Unbounded, only
  // Finish flushes: for working copies that are packed into archives and deleted.
  explicit WritebackLimit(int folderFd = -1, bool bounded = true)
      : fd_(folderFd), bounded_(bounded) {}
  // Notes `bytes` written; flushes once the bound is reached. 0, or the errno of the flush.
  int Wrote(std::uint64_t bytes);
  // Flushes everything written (archives too): the last chance to learn that a write did not
  // reach the device.
  int Finish();

 private:
  int Flush();
  int fd_;
  bool bounded_;
  std::uint64_t pending_ = 0;
};

}  // namespace velmora
