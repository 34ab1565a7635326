// The saving settings the options page (or the command line) fills before a save or burn.
#pragma once

#include <cstdint>
#include <forward_list>
#include <string>

namespace velmora {

struct ExcludedType {
  std::string Extension;  // UTF-8, without the dot
};

// A value handed to the save: from the worker's start to WM_WORKER_DONE the save worker owns it
// (inside its SaveRun) and resets CompressOutput at its end; meanwhile the UI thread learns the
// destination only from what the worker sends with WM_DESTINATION_CHANGED.
// On Linux the destination is a folder (a mount point or any folder), not a drive letter.
struct SaveSettings {
  std::string DestinationDrive;
  std::string DestinationText;       // how the processing page names the destination
  std::uint32_t CompressOutput = 0;  // pack the written files into ZIP archives
  std::uint32_t BurnToDisc = 0;      // the output is a cache for burning
  std::uint32_t ExcludeTypes = 0;    // untick files of the types in ExcludedTypeList first
  std::forward_list<ExcludedType> ExcludedTypeList;
  // Write a CSV report of the save beside the save root (see output/save_report.h): at
  // ReportPath, or when that is empty named after the root.
  std::uint32_t WriteReport = 0;
  std::string ReportPath;
  // The saving options have offered the report once (their box starts ticked until then).
  bool ReportOffered = false;
};

}  // namespace velmora
