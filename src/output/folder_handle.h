// An open folder of the destination, and creating files and folders in it by bare name.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/output_file.h"

namespace velmora {

// Folder levels whose descriptors a deep walk (the save, the delete) keeps open above the one it
// works in. Higher levels are closed and reopened through ".." on the way back, so a tree of any
// depth is walked within a few descriptors.
inline constexpr std::size_t kOpenFolderLevels = 8;

// Identifies a folder on its file system, to check that a folder reopened by ".." is the one
// that was left.
struct FolderId {
  unsigned long long Device = 0;
  unsigned long long Inode = 0;
  bool operator==(const FolderId&) const = default;
};

// Owns a descriptor of an open folder. Every create below goes through one, so a name is only
// ever looked up inside the folder it belongs to.
class FolderHandle {
 public:
  FolderHandle() = default;
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // Opens the folder at `path` (symbolic links followed, as a destination may be one).
  static FolderHandle Open(const std::string& path, int& error);
  // Opens the folder `name` inside this one, never following a symbolic link.
  FolderHandle OpenChild(const std::string& name, int& error) const;
  FolderHandle Duplicate(int& error) const;
  // Opens this folder's parent again; `expected` is the folder it must be (a folder moved away
  // meanwhile gives ENOENT rather than some other folder). Lets a deep walk close the
  // descriptors of levels above it and come back up.
  FolderHandle OpenParent(const FolderId& expected, int& error) const;
  // Which folder this is; a zero id when it cannot be told.
  FolderId Id() const;

  // Creates the folder `name` here; errno on failure, 0 when made.
  int MakeFolder(const std::string& name) const;
  // Creates the new file `name` here (it must not exist); null with `error` on failure.
  std::unique_ptr<OutputFile> MakeFile(const std::string& name, int& error) const;
  // Removes the file `name` here; errno on failure, 0 when removed.
  int RemoveFile(const std::string& name) const;

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
};

// How the save engine treats an errno of a failed create.
enum class CreateFailure { NameExists, PathNotFound, NameTooLong, Other };
CreateFailure ClassifyCreateError(int error);

}  // namespace velmora
