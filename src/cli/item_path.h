// Finding items of the scanned tree by the paths `list` prints.
#pragma once

#include <string>
#include <vector>

#include "volume/recovered_tree.h"

namespace velmora::cli {

// Every item whose names from the root down join, with "/", to `path` (a leading "/" is
// allowed), in tree order. Several items can share a path: the streams of one NTFS file, or a
// live and a deleted entry of the same name.
std::vector<RecoveredItem*> FindItemsByPath(const RecoveredTree& tree, const std::string& path);

}  // namespace velmora::cli
