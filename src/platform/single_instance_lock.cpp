#include "platform/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

namespace {

// O_NONBLOCK: opening a FIFO read-only would otherwise wait for a writer forever.
constexpr int kOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

}  // namespace

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SingleInstanceLock::LockFolder(const char* runtimeDir) {
  struct stat st {};
  if (runtimeDir && *runtimeDir && ::stat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode)) {
    return runtimeDir;
  }
  return "/tmp";
}

std::string SingleInstanceLock::LockPath(const std::string& folder, const std::string& name) {
  return folder + (folder.ends_with('/') ? "" : "/") + name + ".lock";
}

SingleInstanceLock::Attempt SingleInstanceLock::Open(const std::string& path) {
  path_ = path;
  int fd = -1;
  // Read-only without O_CREAT first: in a sticky folder, O_CREAT on another user's existing
  // file is refused even where reading it would do.
  for (int tries = 0; fd < 0 && tries < 3; ++tries) {
    fd = ::open(path.c_str(), kOpenFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0644);
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile: open what is there
    }
    if (fd < 0) break;
  }
  if (fd < 0) {
    error_ = errno;
    // A link (ELOOP), a socket (ENXIO) or a file this user may not read stands in the way.
    if (error_ == ELOOP || error_ == ENXIO || error_ == EACCES || error_ == EEXIST) {
      return Attempt::NotOurs;
    }
    return Attempt::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error_ = errno;
    ::close(fd);
    return Attempt::Failed;
  }
  // Another user's file could be locked by them to keep this copy from starting.
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    error_ = 0;
    return Attempt::NotOurs;
  }
  fd_ = fd;
  error_ = 0;
  return Attempt::Opened;
}

SingleInstanceLock::Outcome SingleInstanceLock::Take(const std::string& folder,
                                                     const std::string& name) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  Attempt attempt = Open(LockPath(folder, name));
  if (attempt == Attempt::NotOurs) {
    attempt = Open(LockPath(folder, name + "-" + std::to_string(::geteuid())));
  }
  if (attempt == Attempt::NotOurs) return Outcome::Blocked;
  if (attempt == Attempt::Failed) return Outcome::Failed;
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    error_ = errno;
    ::close(fd_);
    fd_ = -1;
    return error_ == EWOULDBLOCK ? Outcome::HeldByAnother : Outcome::Failed;
  }
  return Outcome::Taken;
}

}  // namespace velmora
