// What recover and burn share: ticking the selection, the excluded types and the answers to
// the rename question.
#pragma once

#include <cstdint>
#include <forward_list>
#include <string>
#include <vector>

#include "cli/terminal_page.h"
#include "output/save_run.h"
#include "scan/recovery.h"
#include "volume/recovered_tree.h"

namespace velmora::cli {

// Fills `excludedTypeList` as the options page's "Add to list" would; false after telling why.
bool SetExcludedTypes(const std::vector<std::string>& extensions,
                      std::forward_list<ExcludedType>& excludedTypeList, TerminalPage& page);

// Ticks the items at `paths` (as list prints them, "*" and "?" as in Find, names compared as
// `fileSystem` compares them) with everything below, or the whole tree when there are none, then
// with `skipOverwritten` unticks the files whose condition is "overwritten", and recounts.
// kExitOk, or an exit code after telling the user why.
int TickSelection(RecoveredTree& tree, const std::vector<std::string>& paths,
                  std::uint8_t fileSystem, bool skipOverwritten = false);

// Names that cannot be created: asked for on the terminal, else cut to what the rename box takes.
void AnswerRenames(TerminalPage& page);

// Asks (answered by --yes) whether to go on when the ticked data is more than `folder`'s file
// system has free; on No says that `what` ("save", "burn") was not started. True to go on.
bool ConfirmFreeSpace(TerminalPage& page, const std::string& folder, const Recovery& recovery,
                      const std::string& what);

// Warns on standard error about each file of the save `run` that could not be read whole: its
// path below the destination, between `before` and `after`, and its zero-filled byte ranges.
void WarnIncompleteFiles(const SaveRun& run, const std::string& before, const std::string& after);

}  // namespace velmora::cli
