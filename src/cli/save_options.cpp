/*
 * Prepares what a save needs from the command line: excluded types, ticked items, answers to
 * rename questions and consent when space is short. TickSelection sets the marks and recounts the
 * totals, so it belongs before ConfirmFreeSpace, which asks about the bytes to write. Warnings and
 * refusals go to standard error or through the page.
 */
#include "cli/save_options.h"

#include <unistd.h>

#include <iostream>

#include "cli/item_path.h"
#include "cli/source_session.h"
#include "output/destination_space.h"
#include "output/excluded_types.h"
#include "output/incomplete_files.h"
#include "presentation/string_table.h"
#include "volume/recovered_item.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"

namespace velmora::cli {

namespace {

constexpr std::size_t kTypedNameLimit = 40;  // what the rename box takes

// The first `limit` characters (code points) of a UTF-8 name: cut before the lead byte of the
// next character, never inside one.
std::string FirstCharacters(const std::string& name, std::size_t limit) {
  // With limit 2, "aéb" counts "a" and the first byte of "é", skips its second byte, and stops at
  // "b" with count 2, returning "aé". A name of exactly `limit` characters comes back whole.
  std::size_t count = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    const bool leads = (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80;
    if (leads && count++ == limit) return name.substr(0, at);
  }
  return name;
}

// Asks on the terminal for a new name, as the rename box would.
bool AskOnTerminal(std::string& name) {
  for (;;) {
    std::cerr << "Rename: " << TerminalText(name)
              << "\nfilename too long. Please provide new filename.\nNew name: " << std::flush;
    std::string typed;
    // End of input or an empty line gives up and leaves `name` unchanged; a forbidden character
    // asks again.
    if (!std::getline(std::cin, typed)) return false;
    if (typed.empty()) return false;
    if (HasForbiddenCharacter(typed)) {
      std::cerr << LoadString(148) << ": " << LoadString(246) << '\n';
      continue;
    }
    name = FirstCharacters(typed, kTypedNameLimit);
    return true;
  }
}

}  // namespace

bool SetExcludedTypes(const std::vector<std::string>& extensions,
                      std::forward_list<ExcludedType>& excludedTypeList, TerminalPage& page) {
  excludedTypeList.clear();
  for (std::string extension : extensions) {
    // Only one leading dot is dropped, so ".tmp" and "tmp" mean the same type.
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    if (const int refusal = ExtensionRefusal(extension, excludedTypeList); refusal != 0) {
      page.ShowMessage(LoadString(refusal) + " (" + extension + ")", LoadString(148),
                       MessageIcon::Error, MessageButtons::Ok);
      // One refused extension empties the list, so a caller never continues with part of it.
      excludedTypeList.clear();
      return false;
    }
    excludedTypeList.push_front({extension});
  }
  // push_front built the list backwards; this restores the order given.
  excludedTypeList.reverse();
  return true;
}

int TickSelection(RecoveredTree& tree, const std::vector<std::string>& paths,
                  std::uint8_t fileSystem, bool skipOverwritten) {
  // Marks left from earlier are cleared first, so only `paths` decide the selection. An error
  // return below can leave some paths ticked and the totals not recounted; callers must go on only
  // with kExitOk.
  SetCheckMark(tree.RootItem, 0);
  if (paths.empty()) {
    SetCheckMark(tree.RootItem, 1);
  } else {
    for (const std::string& path : paths) {
      const auto parts = ParseItemPath(path);
      if (!parts) {
        std::cerr << TerminalText(path) << ": " << kPathEscapesHelp << ".\n";
        return kExitUsage;
      }
      const std::vector<RecoveredItem*> items =
          FindItems(tree, *parts, VolumeNameMatch(fileSystem, true));
      if (items.empty()) {
        std::cerr << "Nothing was found at " << EscapedPath(*parts)
                  << " (see the paths that list prints).\n";
        return kExitUsage;
      }
      // Every item at the path: the streams of one file, entries that share a name, or that
      // match the pattern.
      for (RecoveredItem* item : items) SetCheckMark(item, 1);
    }
  }
  if (skipOverwritten) {
    if (const std::uint64_t left = UntickOverwritten(tree.RootItem); left != 0) {
      std::cerr << left << " overwritten file(s) left out.\n";
    }
  }
  // Has to follow all ticking and unticking, because the check below relies on the new totals.
  RecountSelection(tree);
  if (tree.Totals.SelectedFiles == 0) {
    std::cerr << "No file is selected: nothing to recover.\n";
    return kExitFailure;
  }
  return kExitOk;
}

void AnswerRenames(TerminalPage& page) {
  if (::isatty(STDIN_FILENO) == 1) {
    // The page is captured by reference and holds the callback itself.
    page.SetNameProvider([&page](std::string& name) {
      page.FinishProgress();  // the question starts on a line of its own
      return AskOnTerminal(name);
    });
  } else {
    // Without a terminal nobody can answer, so the name is cut to 40 characters.
    page.SetNameProvider([](std::string& name) {
      name = FirstCharacters(name, kTypedNameLimit);
      return true;
    });
  }
}

bool ConfirmFreeSpace(TerminalPage& page, const std::string& folder, const Recovery& recovery,
                      const std::string& what) {
  const TableText question = FreeSpaceQuestion(folder, BytesToWrite(recovery));
  // An empty question means there is nothing to ask, and the page is not consulted.
  if (question.empty() || page.ShowMessage(question, LoadString(161), MessageIcon::Question,
                                           MessageButtons::YesNo) == MessageAnswer::Yes) {
    return true;
  }
  std::cerr << "The " << what << " was not started (--yes goes on anyway).\n";
  return false;
}

void WarnIncompleteFiles(const SaveRun& run, const std::string& before, const std::string& after) {
  for (const IncompleteFile& file : run.IncompleteFiles) {
    std::cerr << "Warning: "
              << IncompleteFileLine(TerminalText(before + file.Path + after), file.Gaps) << '\n';
  }
}

}  // namespace velmora::cli
