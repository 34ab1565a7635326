/*
 * Wraps a folder descriptor so that opening, creating and removing work relative to it rather than
 * through a full path. Each opening call passes its result through Adopt, which pairs the handle
 * with an errno value, and the handle closes its descriptor when destroyed. A walk that closes a
 * level keeps its Id, so OpenParent can later check what ".." leads to.
 */
#include "output/folder_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

namespace {

FolderHandle Adopt(int fd, int& error) {
  // errno is read before another call can change it; a failure still returns a handle, holding -1.
  error = fd < 0 ? errno : 0;
  return FolderHandle(fd);
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    // Without the self-check above, a self-move would close the descriptor and then lose it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FolderHandle FolderHandle::Open(const std::string& path, int& error) {
  return Adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), error);
}

FolderHandle FolderHandle::OpenChild(const std::string& name, int& error) const {
  return Adopt(::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), error);
}

FolderHandle FolderHandle::Duplicate(int& error) const {
  return Adopt(::fcntl(fd_, F_DUPFD_CLOEXEC, 0), error);
}

FolderHandle FolderHandle::OpenParent(const FolderId& expected, int& error) const {
  FolderHandle parent = OpenChild("..", error);
  // A parent whose Id cannot be read has a zero id, so it too fails to match a real expected
  // folder.
  if (error == 0 && !(parent.Id() == expected)) {
    error = ENOENT;
    return FolderHandle();
  }
  return parent;
}

FolderId FolderHandle::Id() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return {};
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

int FolderHandle::RemoveFile(const std::string& name) const {
  return ::unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : errno;
}

int FolderHandle::MakeFolder(const std::string& name) const {
  return ::mkdirat(fd_, name.c_str(), 0755) == 0 ? 0 : errno;
}

std::unique_ptr<OutputFile> FolderHandle::MakeFile(const std::string& name, int& error) const {
  return OutputFile::CreateAt(fd_, name, error, /*exclusive=*/true);
}

CreateFailure ClassifyCreateError(int error) {
  switch (error) {
    case EEXIST:
      return CreateFailure::NameExists;
    case ENOENT:
    case ENOTDIR:
      return CreateFailure::PathNotFound;
    case ENAMETOOLONG:
      return CreateFailure::NameTooLong;
    default:
      return CreateFailure::Other;
  }
}

}  // namespace velmora
