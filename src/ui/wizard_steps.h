// What one wizard page hands to the next through the wizard controller: the processing page's
// modes and what the drive page chose to scan.
#pragma once

#include <QString>
#include <string>

#include "saved_scan/scan_file.h"

namespace velmora::ui {

inline constexpr int MODE_SCAN = 0;
inline constexpr int MODE_SAVE = 1;
inline constexpr int MODE_BURN = 2;
inline constexpr int MODE_NONE = 4;

// The source chosen on Next, as the processing page shows it.
struct ScanSource {
  QString FileSystem;       // SourceFileSystem: the entry's file-system text
  QString SizeText;         // SourceSizeText: the entry's size text
  bool DeletedOnly = true;  // false for a lost partition: every entry is listed
  bool Carve = false;       // also search the free space for files by their content
};

// What the found-data page saves beside the tree with "Save scan...": how the scan was run and,
// for a tree opened from a saved scan, that file and what it said of the source.
struct ScanRecord {
  SavedScanInfo Info;
  std::string File;  // the saved scan the tree was read from; empty after a scan
};

}  // namespace velmora::ui
