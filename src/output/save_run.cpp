/*
 * Defines the shared state of a save, empty or zero at start.
 */
#include "output/save_run.h"

namespace velmora {

std::string DestinationPath;
std::uint64_t SavedItemCount = 0;
std::string RememberedFolder;
std::uint32_t LastSaveResult = 0;
std::vector<IncompleteFile> IncompleteFiles;

}  // namespace velmora
