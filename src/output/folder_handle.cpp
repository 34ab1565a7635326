#include "output/folder_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

namespace {

FolderHandle Adopt(int fd, int& error) {
  error = fd < 0 ? errno : 0;
  return FolderHandle(fd);
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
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
