/*
 * Sends recovered bytes to a file descriptor and keeps count of them. Create and CreateAt open
 * with the same flags and give the descriptor to an owning OutputFile. WriteZeros tries Hole first
 * and falls back on Write; both move the same file offset, so data and zeros land in call order.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

namespace velmora {

namespace {

// O_NOFOLLOW refuses a link only as the last path component; links in the folders before it are
// still followed.
int CreateFlags(bool exclusive) {
  return O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
}

// Reads errno, so nothing may run between the open and this call.
std::unique_ptr<OutputFile> Adopt(int fd, int& error) {
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  error = 0;
  return std::make_unique<OutputFile>(fd, true);
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, int& error,
                                               bool exclusive) {
  return Adopt(::open(path.c_str(), CreateFlags(exclusive), 0644), error);
}

std::unique_ptr<OutputFile> OutputFile::CreateAt(int folderFd, const std::string& name, int& error,
                                                 bool exclusive) {
  return Adopt(::openat(folderFd, name.c_str(), CreateFlags(exclusive), 0644), error);
}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) {
    lastError_ = EBADF;
    return false;
  }
  // A short write moves `done` on: of 10 bytes, 6 taken leaves the next round 4.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      // Counts the part that went out, so BytesWritten stays right after a failure.
      written_ += done;
      return false;
    }
    if (n == 0) {  // a regular file that takes nothing: treat as full
      lastError_ = ENOSPC;
      written_ += done;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += done;
  return true;
}

bool OutputSink::WriteZeros(std::uint64_t count) {
  if (count == 0 || Hole(count)) return true;
  // One 256 KiB block serves all calls; 600 KiB goes out as 256, 256 and 88.
  static const std::vector<std::uint8_t> zeros(std::size_t{256} << 10, 0);
  while (count > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, zeros.size()));
    if (!Write(std::span(zeros).first(n))) return false;
    count -= n;
  }
  return true;
}

bool OutputFile::Hole(std::uint64_t count) {
  struct stat st {};
  // A pipe or terminal gives -1 here and ends in false, leaving the zeros to Write.
  const off_t at = fd_ < 0 ? -1 : ::lseek(fd_, 0, SEEK_CUR);
  // Only where nothing follows: a hole must not cut off what a shared descriptor wrote after.
  if (at >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && at == st.st_size &&
      count <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() - at)) {
    const off_t end = at + static_cast<off_t>(count);
    if (::ftruncate(fd_, end) == 0) {
      // ftruncate leaves the offset where it was; without this seek the next write would land at
      // the start of the hole.
      if (::lseek(fd_, end, SEEK_SET) == end) {
        written_ += count;
        return true;
      }
      (void)::ftruncate(fd_, at);
    }
  }
  return false;
}

bool OutputFile::Close() {
  if (!owned_ || fd_ < 0) return true;
  const int fd = fd_;
  // Cleared before closing, so a later Close or the destructor cannot close a reused descriptor
  // number.
  fd_ = -1;
  // close is not retried after EINTR on Linux: the descriptor is gone either way.
  if (::close(fd) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

}  // namespace velmora
