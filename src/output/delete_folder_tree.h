// Removing the working copies of a compressed save.
#pragma once

#include <functional>
#include <string>

namespace velmora {

// Removes every file and folder below `path`, then `path` itself. Symbolic links are removed,
// never followed. Failures are not reported: what cannot be deleted stays, and so do the folders
// that hold it.
void DeleteFolderTree(const std::string& path);

// The same, but files for which keep(relative path below `path`, "/"-separated) is true stay.
void DeleteFolderTree(const std::string& path, const std::function<bool(const std::string&)>& keep);

}  // namespace velmora
