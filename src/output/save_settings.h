// The saving settings the options page writes before a save, and the state of the running save.
#pragma once

#include <cstdint>
#include <forward_list>
#include <string>

namespace velmora {

struct ExcludedType {
  std::string Extension;  // UTF-8, without the dot
};

// Settings, written by the options page on the UI thread before the save starts. From the
// worker's start to WM_WORKER_DONE the save worker owns them and the run state below (it resets
// CompressOutput at its end); the UI thread reads DestinationPath only from what the worker sends
// with WM_DESTINATION_CHANGED.
// On Linux the destination is a folder (a mount point or any folder), not a drive letter.
extern std::string DestinationDrive;
extern std::uint32_t CompressOutput;   // pack the written files into ZIP archives
extern std::uint32_t BurnToDisc;       // the output is a cache for burning
extern std::uint32_t ExcludeTypes;     // untick files of the types in ExcludedTypeList first
extern std::forward_list<ExcludedType> ExcludedTypeList;

// Run state.
extern std::string DestinationPath;    // the save root: DestinationDrive + "/Undelete<n>"
extern std::uint64_t SavedItemCount;   // files and folders created so far; 0 between saves
extern std::string RememberedFolder;   // output folder to return to after an item went to "Orphan Files"
// SaveSelection's result for the last save: 1 completed, 0 stopped or failed.
extern std::uint32_t LastSaveResult;

}  // namespace velmora
