#include "output/delete_folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "output/folder_handle.h"

namespace velmora {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// One folder on the way down: its subfolders still to empty, and whether it is empty so far.
struct Frame {
  FolderHandle Handle;  // closed while far above the current folder
  FolderId Id;
  std::string Name;  // in its parent
  std::size_t PathLength = 0;
  std::vector<std::string> Folders;
  bool Empty = true;
};

// Deletes the files of the frame's folder (except those kept) and lists its subfolders.
// `relative` is the frame's path below the tree's top.
void EmptyFiles(Frame& frame, std::string& relative,
                const std::function<bool(const std::string&)>& keep) {
  const int listed = ::openat(frame.Handle.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::unique_ptr<DIR, DirCloser> dir(listed >= 0 ? ::fdopendir(listed) : nullptr);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    frame.Empty = false;
    return;
  }
  const int at = frame.Handle.Descriptor();
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        frame.Empty = false;
        continue;
      }
      folder = S_ISDIR(st.st_mode);
    }
    if (folder) {
      frame.Folders.push_back(name);
      continue;
    }
    const std::size_t length = relative.size();
    if (length != 0) relative += '/';
    relative += name;
    const bool kept = keep && keep(relative);
    relative.resize(length);
    if (kept || ::unlinkat(at, name.c_str(), 0) != 0) frame.Empty = false;
  }
}

}  // namespace

void DeleteFolderTree(const std::string& path) { DeleteFolderTree(path, nullptr); }

void DeleteFolderTree(const std::string& path,
                      const std::function<bool(const std::string&)>& keep) {
  // Iterative, holding no directory stream while it goes deeper: trees from damaged disks can be
  // deeper than the stack or the descriptor limit allows.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  std::string relative;
  std::vector<Frame> frames(1);
  frames[0].Handle = FolderHandle(fd);
  EmptyFiles(frames[0], relative, keep);
  while (true) {
    Frame& top = frames.back();
    if (!top.Folders.empty()) {
      const std::string name = std::move(top.Folders.back());
      top.Folders.pop_back();
      int error = 0;
      Frame child;
      child.Handle = top.Handle.OpenChild(name, error);
      if (error != 0) {
        top.Empty = false;
        continue;
      }
      child.Id = child.Handle.Id();
      child.Name = name;
      if (!relative.empty()) relative += '/';
      relative += name;
      child.PathLength = relative.size();
      EmptyFiles(child, relative, keep);
      frames.push_back(std::move(child));
      if (frames.size() > kOpenFolderLevels + 1) {
        frames[frames.size() - kOpenFolderLevels - 1].Handle = FolderHandle();
      }
      continue;
    }
    if (frames.size() == 1) break;
    Frame done = std::move(top);
    frames.pop_back();
    Frame& parent = frames.back();
    if (!parent.Handle.IsOpen()) {
      int error = 0;
      parent.Handle = done.Handle.OpenParent(parent.Id, error);
      if (error != 0) return;  // the tree moved meanwhile: what is left stays
    }
    done.Handle = FolderHandle();
    if (!done.Empty ||
        ::unlinkat(parent.Handle.Descriptor(), done.Name.c_str(), AT_REMOVEDIR) != 0) {
      parent.Empty = false;
    }
    relative.resize(parent.PathLength);
  }
  if (frames[0].Empty) ::rmdir(path.c_str());
}

}  // namespace velmora
