// How the incomplete files of a save are named to the user, the same on the terminal and in the
// GUI's completion message.
#pragma once

#include <string>
#include <vector>

#include "output/save_run.h"

namespace velmora {

// "<name> is incomplete: bytes a-b could not be read and are zeros." for a file shown as `name`.
TableText IncompleteFileLine(const std::string& name, const ContentGaps& gaps);

// One line per file, each named `before` + its path + `after`, in the order they were written.
TableText IncompleteFilesText(const std::vector<IncompleteFile>& files, const std::string& before,
                              const std::string& after);

}  // namespace velmora
