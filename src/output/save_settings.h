// The saving settings the options page writes before a save.
#pragma once

#include <cstdint>
#include <forward_list>
#include <string>

namespace velmora {

struct ExcludedType {
  std::string Extension;  // UTF-8, without the dot
};

// Settings, written by the options page on the UI thread before the save starts. From the
// worker's start to WM_WORKER_DONE the save worker owns them and the run state of save_run.h (it
// resets CompressOutput at its end); meanwhile the UI thread learns the destination only from
// what the worker sends with WM_DESTINATION_CHANGED.
// On Linux the destination is a folder (a mount point or any folder), not a drive letter.
extern std::string DestinationDrive;
extern std::string DestinationText;   // how the processing page names the destination
extern std::uint32_t CompressOutput;   // pack the written files into ZIP archives
extern std::uint32_t BurnToDisc;       // the output is a cache for burning
extern std::uint32_t ExcludeTypes;     // untick files of the types in ExcludedTypeList first
extern std::forward_list<ExcludedType> ExcludedTypeList;

}  // namespace velmora
