// The state of a save, kept by the save engine and its archive step on the worker's thread; the
// pages and the command line create it with the settings, pass it to the save and read it once
// the save is done (after WM_WORKER_DONE).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "output/save_report.h"
#include "output/save_settings.h"
#include "output/zip_output.h"
#include "volume/content_gaps.h"

namespace velmora {

// A saved file with parts that could not be read (written as zeros), by its path below the
// destination.
struct IncompleteFile {
  std::string Path;
  ContentGaps Gaps;
};

// An item saved under another name than its own because the destination (or the ZIP format)
// refused that name, by paths below the destination.
struct RenamedOutput {
  std::string From;
  std::string To;
};

// One object for the saves a caller makes in a row: each save starts its own save root, list of
// incomplete files and count, while the archive numbers go on from the save before.
struct SaveRun {
  SaveRun() = default;
  explicit SaveRun(SaveSettings settings) : Settings(std::move(settings)) {}

  // A run for the save after this one: the same settings, the archive numbers going on.
  SaveRun Next() const {
    SaveRun next(Settings);
    next.Archives.ArchiveNumber = Archives.ArchiveNumber;
    return next;
  }

  SaveSettings Settings;
  std::string DestinationPath;       // the save root: DestinationDrive + "/Undelete<n>"
  std::uint64_t SavedItemCount = 0;  // files and folders created so far; 0 between saves
  // The output folder to return to after an item went to "Orphan Files".
  std::string RememberedFolder;
  // SaveSelection's result for the last save: 1 completed, 0 stopped or failed.
  std::uint32_t LastSaveResult = 0;
  // The incomplete files of the last save, in the order they were written; emptied when a save
  // starts.
  std::vector<IncompleteFile> IncompleteFiles;
  // Of the last save: items (and archive entries) saved under a safe name, files removed because
  // a failure or a stop cut them short, and how many files were written.
  std::vector<RenamedOutput> RenamedOutputs;
  std::vector<std::string> RemovedPartialFiles;
  std::uint64_t SavedFiles = 0;
  // With Settings.WriteReport: every file of the last save the report lists, and the report
  // written (empty when none was).
  std::vector<SavedFileRecord> Report;
  std::string ReportFile;
  ArchiveWriter Archives;
};

}  // namespace velmora
