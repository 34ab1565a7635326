#include "output/delete_folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace velmora {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string Below(const std::string& relative, const std::string& name) {
  if (relative.empty()) return name;
  std::string path = relative;
  path += '/';
  path += name;
  return path;
}

// Empties the folder open as `fd` (taken over); true when it is empty afterwards.
bool EmptyFolder(int fd, const std::string& relative,
                 const std::function<bool(const std::string&)>& keep) {
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return false;
  }
  std::vector<std::string> files;
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    (S_ISDIR(st.st_mode) ? folders : files).push_back(name);
  }
  bool empty = true;
  const int at = ::dirfd(dir.get());
  for (const std::string& name : files) {
    const std::string path = Below(relative, name);
    if ((keep && keep(path)) || ::unlinkat(at, name.c_str(), 0) != 0) empty = false;
  }
  for (const std::string& name : folders) {
    const int child = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const std::string path = Below(relative, name);
    if (child < 0 || !EmptyFolder(child, path, keep) ||
        ::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0) {
      empty = false;
    }
  }
  return empty;
}

}  // namespace

void DeleteFolderTree(const std::string& path) { DeleteFolderTree(path, nullptr); }

void DeleteFolderTree(const std::string& path,
                      const std::function<bool(const std::string&)>& keep) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  if (EmptyFolder(fd, "", keep)) ::rmdir(path.c_str());
}

}  // namespace velmora
