// A saved scan opened again: its tree read into a recovery, and its source found and checked by
// its identity before any content is read from it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "presentation/table_text.h"
#include "saved_scan/scan_file.h"
#include "scan/recovery.h"

namespace velmora {

enum class SourceMatch {
  Same,       // the source scanned: its content is read for previews and saves
  Missing,    // nothing to open where it was, nor where the user pointed
  Different,  // a source there, but not the one scanned
};

// Opens a source read-only, or gives null; the desktop program asks udisks2 where it must.
using SourceOpener = std::function<std::unique_ptr<Device>(const std::string& path)>;

struct ReopenedSource {
  SourceMatch Match = SourceMatch::Missing;
  std::string Path;  // where the source was looked for last
};

// Reads the saved scan at `scanPath` into `recovery` (closing whatever it had open) and reopens
// its source as ReopenSavedSource does. Empty on success (also when the source stays closed:
// recovery.ContentUnavailable then says why); else the message why the file was not read, and
// the recovery stays closed.
TableText OpenSavedScan(Recovery& recovery, const std::string& scanPath, SavedScanInfo& info,
                        ReopenedSource& source, const std::string& located = {},
                        const std::string& map = {}, const SourceOpener& open = {});

// Opens the source of the scan `info` describes: `located` when given, else the path it was
// scanned at, else a file of that name beside the saved scan `scanPath`; read through `map` (or
// the scan's own map), opened by `open` (OpenImage when none). Only a source whose identity matches
// is installed in recovery.VolumeContext, with the volume's saved geometry; otherwise the volume
// stays closed and recovery.ContentUnavailable says why. The tree is left as it is.
ReopenedSource ReopenSavedSource(Recovery& recovery, const SavedScanInfo& info,
                                 const std::string& scanPath, const std::string& located = {},
                                 const std::string& map = {}, const SourceOpener& open = {});

// What to save beside the tree of `recovery`, whose volume is open: the source's identity and
// geometry, and the map it is read through. False when its first sectors cannot be read.
bool DescribeScan(const Recovery& recovery, SavedScanInfo& info);

}  // namespace velmora
