// The report of a save: one CSV row per file the save took on (its path in the tree, where it
// went, size, time, condition, content check, the SHA-256 of the bytes written and whether they
// were read whole) and the totals, written beside the save root, never inside it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "volume/recovered_item.h"

namespace velmora {

struct SaveRun;
class WorkerPage;

enum class SavedOutcome : std::uint8_t {
  Saved,    // written and kept
  Removed,  // the destination refused a write: the file cut short was removed
  Stopped,  // Stop came while it was written: removed
};

struct SavedFileRecord {
  std::string TreePath;   // UTF-8 names from below the root, joined with "/"
  std::string SavedPath;  // below the destination ("Undelete3/Pictures/Lake.jpg")
  std::uint64_t Size = 0;
  std::uint64_t ModifiedTime = 0;  // FILETIME; 0 unknown
  ItemCondition Condition = ItemCondition::Unknown;
  std::string ContentCheck;  // "valid", "damaged at N", "not jpeg"; empty: no check for it
  std::array<std::uint8_t, 32> Sha256{};
  bool ReadCompletely = false;
  SavedOutcome Outcome = SavedOutcome::Saved;
};

// One CSV field: quoted when it holds a comma, a quote or a line break (quotes doubled), and a
// text a spreadsheet would take for a formula (= + - @, tab, carriage return first) put behind
// a "'".
std::string CsvField(std::string_view text);

// The whole report of `run` as CSV text: a header line, a row per record, then the totals.
std::string SaveReportText(const SaveRun& run);

// Where the report of `run` goes: run.Settings.ReportPath, or beside the save root named after
// it ("<destination>/Undelete3-report.csv").
std::string SaveReportPath(const SaveRun& run);

// Writes the report of a save that made its root; on success run.ReportFile names it. A report
// that cannot be written (or would go inside the save root) is said so on `page`. False then.
bool WriteSaveReport(SaveRun& run, WorkerPage& page);

}  // namespace velmora
