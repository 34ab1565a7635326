// The save worker: writes the ticked items of the tree below a new numbered folder of the
// destination, optionally packing them into ZIP archives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "output/folder_handle.h"
#include "output/save_run.h"
#include "platform/output_file.h"
#include "scan/recovery.h"
#include "volume/recovered_item.h"
#include "worker/worker_page.h"

namespace velmora {

// Worker entry point of a save of `run.Settings`: exclusions, SaveSelection, the closing
// message, showing the output folder, WM_WORKER_DONE. Returns 1; the save's own result is
// run.LastSaveResult. CompressOutput is 0 again in run.Settings when it ends.
std::uint32_t SaveThreadProc(Recovery& recovery, WorkerPage& page, SaveRun& run);

// Makes the save root "<DestinationDrive>/Undelete<n>" under the first free n and saves every
// ticked item of the recovery's RootItem into it. Returns the page's WorkerActive when it ends:
// 1 completed, 0 stopped or failed. forBurn: 1 when filling a burn cache (long names are
// shortened for the disc).
std::uint32_t SaveSelection(Recovery& recovery, WorkerPage& page, SaveRun& run,
                            std::uint32_t forBurn);

// Creates the output for `item` in `folder` by its name, putting "#<c>" in front while the name
// is taken. A file gives its open handle and, with outName, the final name; a created folder,
// a name over 253 units or any other error gives null.
std::unique_ptr<OutputFile> CreateUniqueOutput(const FolderHandle& folder,
                                               const RecoveredItem& item, std::string* outName);

// Moves the working copy `name` of `from` into `to` (the destination folder) for a file too
// large for an archive. An existing file is never replaced: while the name is taken, "#<c>" +
// itemName is tried with c counting on. False when the move failed.
bool MoveUncompressed(const FolderHandle& from, const std::string& name, const FolderHandle& to,
                      const std::u16string& itemName, std::uint32_t c);

}  // namespace velmora
