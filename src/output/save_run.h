// The state of the running save, kept by the save engine and its archive step on the worker's
// thread; the pages and the command line read it once the save is done (after WM_WORKER_DONE).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume/content_gaps.h"

namespace velmora {

extern std::string DestinationPath;   // the save root: DestinationDrive + "/Undelete<n>"
extern std::uint64_t SavedItemCount;  // files and folders created so far; 0 between saves
// The output folder to return to after an item went to "Orphan Files".
extern std::string RememberedFolder;
// SaveSelection's result for the last save: 1 completed, 0 stopped or failed.
extern std::uint32_t LastSaveResult;

// A saved file with parts that could not be read (written as zeros), by its path below the
// destination.
struct IncompleteFile {
  std::string Path;
  ContentGaps Gaps;
};
// The incomplete files of the last save, in the order they were written; emptied when a save
// starts.
extern std::vector<IncompleteFile> IncompleteFiles;

}  // namespace velmora
