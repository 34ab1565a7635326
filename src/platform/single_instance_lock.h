// The lock that keeps a second copy of the desktop program from running: an flock on a file of
// the user's own, in $XDG_RUNTIME_DIR or, without one (under sudo, for example), in /tmp, where
// any user can leave files in its way.
#pragma once

#include <string>

namespace velmora {

class SingleInstanceLock {
 public:
  enum class Outcome {
    Taken,          // this copy holds the lock
    HeldByAnother,  // another copy holds it
    Blocked,        // Path() is no regular file of this user's own, under either name
    Failed,         // Path() could not be opened or locked; Error() says why
  };

  SingleInstanceLock() = default;
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // The folder the lock file goes in: `runtimeDir` when it names a folder, else /tmp.
  static std::string LockFolder(const char* runtimeDir);
  // "<folder>/<name>.lock", the name tried first.
  static std::string LockPath(const std::string& folder, const std::string& name);

  // Takes the lock on "<name>.lock" in `folder`, made when missing. When that name holds
  // something else than a regular file of this user's own (a FIFO, a link, another user's file),
  // "<name>-<uid>.lock" is used instead. Never blocks: not on a FIFO, not on a held lock.
  Outcome Take(const std::string& folder, const std::string& name);

  // The file taken, or the one the outcome is about.
  const std::string& Path() const { return path_; }
  int Error() const { return error_; }

 private:
  enum class Attempt { Opened, NotOurs, Failed };
  Attempt Open(const std::string& path);

  int fd_ = -1;
  std::string path_;
  int error_ = 0;
};

}  // namespace velmora
