// Helpers shared by the save, archive and recover tests: temporary folders, hand-built trees
// over a scanned fixture, and running a save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/save_run.h"
#include "test_support.h"
#include "volume/recovered_item.h"

namespace velmora::test {

// A new empty folder below the test temporary folder.
std::string MakeTempFolder();
// Every entry below `folder` as a sorted list of "/"-separated relative paths (folders end in "/").
std::vector<std::string> ListFolder(const std::string& folder);
// Scans fat16.img (all entries) and empties the tree below the root, keeping README.TXT's
// first cluster and size in `donor` so that hand-made items have real content.
bool StartHandBuiltTree(Recovery& recovery, RecoveredItem& donor);
// Appends an item to the end of `parent`'s children; a file takes the donor's content.
RecoveredItem* AddItem(Recovery& recovery, RecoveredItem* parent, const std::u16string& name, bool folder,
                       const RecoveredItem& donor);
// Resets the saving settings of `run` to a plain save into `destination`.
void ResetSaveSettings(SaveRun& run, const std::string& destination);
// Ticks the whole tree, recounts, runs SaveThreadProc with `run`; returns its LastSaveResult.
std::uint32_t SaveEverything(Recovery& recovery, WorkerPage& page, SaveRun& run);

}  // namespace velmora::test
