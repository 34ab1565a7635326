#include "output/writeback_limit.h"

#include <unistd.h>

#include <cerrno>

namespace velmora {

int WritebackLimit::Wrote(std::uint64_t bytes) {
  pending_ += bytes;
  return bounded_ && pending_ >= kBoundBytes ? Flush() : 0;
}

int WritebackLimit::Finish() { return Flush(); }

int WritebackLimit::Flush() {
  pending_ = 0;
  if (fd_ < 0) return 0;
  // syncfs reports a write-back error of the file system since the descriptor was opened.
  return ::syncfs(fd_) == 0 ? 0 : errno;
}

}  // namespace velmora
