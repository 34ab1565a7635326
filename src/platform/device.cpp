/*
 * Implements reads from a descriptor and from memory under one contract: a read cut short by the
 * end of the source is padded with zeros and succeeds, while one that gets no byte fails. Opening
 * by path ends in FromDescriptor, which checks access mode and file kind and finds the size before
 * a device object takes the descriptor.
 */
#include "platform/device.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmora {

std::unique_ptr<FileDevice> FileDevice::Open(const std::string& path, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  return FromDescriptor(fd, error);
}

std::unique_ptr<FileDevice> FileDevice::FromDescriptor(int fd, int& error) {
  // Ownership of the descriptor came with the call, so each refusal closes it. The errno is passed
  // by value and so is saved before close can change it.
  const auto refuse = [&](int why) {
    error = why;
    if (fd >= 0) ::close(fd);
    return nullptr;
  };
  if (fd < 0) return refuse(EBADF);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return refuse(errno);
  if ((flags & O_ACCMODE) != O_RDONLY) return refuse(EACCES);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return refuse(errno);
  std::uint64_t size = 0;
  int logical = 0;
  const bool isBlock = S_ISBLK(st.st_mode);
  if (isBlock) {
    // A failed query does not refuse the device; the value it would have given becomes 0.
    if (::ioctl(fd, BLKGETSIZE64, &size) != 0) size = 0;
    if (::ioctl(fd, BLKSSZGET, &logical) != 0 || logical < 0) logical = 0;
  } else if (S_ISREG(st.st_mode)) {
    size = static_cast<std::uint64_t>(st.st_size);
  } else {
    return refuse(S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
  }
  error = 0;
  return std::unique_ptr<FileDevice>(
      new FileDevice(fd, size, isBlock, static_cast<std::uint32_t>(logical)));
}

FileDevice::~FileDevice() { ::close(fd_); }

bool FileDevice::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    // pread leaves the shared file position alone, so two threads can read through one descriptor.
    // It may return fewer bytes than asked, hence the loop.
    const ssize_t n =
        ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;  // end of the source
    done += static_cast<std::size_t>(n);
  }
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), 0);
  return done > 0 || buffer.empty();
}

bool MemoryDevice::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return true;
  const std::uint64_t firstSector = offset / 512;
  // The buffer is not empty here, so the last byte exists: 100 bytes at offset 1000 end at byte
  // 1099 and touch sectors 1 and 2.
  const std::uint64_t lastSector = (offset + buffer.size() - 1) / 512;
  for (const auto& [first, count] : bad_) {
    if (firstSector < first + count && lastSector >= first) return false;
  }
  if (offset >= bytes_.size()) return false;
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes_.size() - offset));
  std::memcpy(buffer.data(), bytes_.data() + offset, n);
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), 0);
  return true;
}

}  // namespace velmora
