// recover: scan a source as list does, tick what was asked for and save it.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/item_path.h"
#include "cli/source_session.h"
#include "output/save_engine.h"
#include "output/save_run.h"
#include "output/save_settings.h"
#include "platform/same_device.h"
#include "platform/string_table.h"
#include "volume/recovered_item.h"
#include "volume/tree_selection.h"
#include "volume/tree_totals.h"
#include "volume/utf8_conversion.h"

namespace velmora::cli {

namespace {

struct RecoverOptions {
  SourceOptions Source;
  std::string To;
  std::vector<std::string> Select;
  bool Zip = false;
  std::vector<std::string> Exclude;
  bool Yes = false;
};

constexpr std::size_t kTypedNameLimit = 40;  // what the rename box takes

// The terminal's page of a save: progress and messages as for any job, plus the destination.
class RecoverPage : public TerminalPage {
 public:
  void DestinationChanged(const std::string& path, std::uint64_t forBurn) override {
    SetStatusText(FormatString(217, path));
    TerminalPage::DestinationChanged(path, forBurn);
  }
  void OpenFolder(const std::string& path) override { shown_ = path; }
  const std::string& ShownFolder() const { return shown_; }

 private:
  std::string shown_;
};

// The first `limit` characters (code points) of a UTF-8 name: cut before the lead byte of the
// next character, never inside one.
std::string FirstCharacters(const std::string& name, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    const bool leads = (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80;
    if (leads && count++ == limit) return name.substr(0, at);
  }
  return name;
}

bool HasForbiddenCharacter(const std::string& text) {
  return text.find_first_of("\\/:*?\"<>|") != std::string::npos;
}

// Asks on the terminal for a new name, as the rename box would.
bool AskOnTerminal(std::string& name) {
  for (;;) {
    std::cerr << "Rename: " << name << "\nfilename too long. Please provide new filename.\nNew name: "
              << std::flush;
    std::string typed;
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

// Fills ExcludedTypeList as the options page's "Add to list" would; false after telling why.
bool SetExcludedTypes(const std::vector<std::string>& extensions, TerminalPage& page) {
  ExcludedTypeList.clear();
  for (std::string extension : extensions) {
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    bool known = false;
    for (const ExcludedType& type : ExcludedTypeList) known = known || type.Extension == extension;
    int refusal = 0;
    if (extension.empty() || known) {
      refusal = 208;
    } else if (FromUtf8(extension).size() > 219) {
      refusal = 245;
    } else if (HasForbiddenCharacter(extension)) {
      refusal = 246;
    }
    if (refusal != 0) {
      page.ShowMessage(LoadString(refusal) + " (" + extension + ")", LoadString(148), MessageIcon::Error,
                       MessageButtons::Ok);
      ExcludedTypeList.clear();
      return false;
    }
    ExcludedTypeList.push_front({extension});
  }
  ExcludedTypeList.reverse();
  return true;
}

int RunRecover(const RecoverOptions& options) {
  RecoverPage page;
  SetMainWindow(&page);
  struct MainWindowReset {
    ~MainWindowReset() { SetMainWindow(nullptr); }
  } reset;
  if (!SetExcludedTypes(options.Exclude, page)) return kExitUsage;

  const int status = OpenAndScan(options.Source, page);
  if (status != kExitOk) return status;

  SetCheckMark(RootItem, 0);
  if (options.Select.empty()) {
    SetCheckMark(RootItem, 1);
  } else {
    for (const std::string& path : options.Select) {
      const std::vector<RecoveredItem*> items = FindItemsByPath(path);
      if (items.empty()) {
        std::cerr << "Nothing was found at " << path << " (see the paths that list prints).\n";
        return kExitUsage;
      }
      // Every item at the path: the streams of one file, or entries that share a name.
      for (RecoveredItem* item : items) SetCheckMark(item, 1);
    }
  }
  RecountSelection();
  if (SelectedFiles == 0) {
    std::cerr << "No file is selected: nothing to recover.\n";
    return kExitFailure;
  }

  page.SetYesNoAnswer(options.Yes ? MessageAnswer::Yes : MessageAnswer::No);
  if (DestinationOnSource(options.To, options.Source.Source) &&
      page.ShowMessage(LoadString(237), LoadString(161), MessageIcon::Question, MessageButtons::YesNo) !=
          MessageAnswer::Yes) {
    std::cerr << "The save was not started (--yes saves there anyway).\n";
    return kExitFailure;
  }
  if (::isatty(STDIN_FILENO) == 1) {
    page.SetNameProvider([&page](std::string& name) {
      page.FinishProgress();  // the question starts on a line of its own
      return AskOnTerminal(name);
    });
  } else {
    page.SetNameProvider([](std::string& name) {
      name = FirstCharacters(name, kTypedNameLimit);
      return true;
    });
  }

  DestinationDrive = options.To;
  CompressOutput = options.Zip ? 1 : 0;
  BurnToDisc = 0;
  ExcludeTypes = options.Exclude.empty() ? 0 : 1;
  WorkerActive = 1;
  SaveThreadProc(page);
  WorkerActive = 0;
  page.FinishProgress();
  if (!page.ShownFolder().empty()) std::cout << page.ShownFolder() << '\n';
  if (WasInterrupted()) {
    if (LastSaveResult != 1) {
      std::cerr << "The save was stopped before it completed; a file cut short was removed.\n";
    }
    return kExitInterrupted;
  }
  return LastSaveResult == 1 ? kExitOk : kExitFailure;
}

}  // namespace

void AddRecoverCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<RecoverOptions>();
  CLI::App* recover = app.add_subcommand("recover", "Save what can be recovered from a source into a folder");
  AddSourceOptions(*recover, options->Source, "Scan live entries too (as for a lost partition)");
  recover->add_option("--to", options->To, "Destination folder; the files go into a new Undelete<n> in it")
      ->required();
  recover->add_option("--select", options->Select,
                      "Path of an item to recover with everything below it, as list prints it "
                      "(repeatable; default: everything)");
  recover->add_flag("--zip", options->Zip, "Pack the recovered files into ZIP archives");
  recover->add_option("--exclude", options->Exclude, "File types to leave out, e.g. doc,tmp")->delimiter(',');
  recover->add_flag("--yes", options->Yes,
                    "Answer Yes to the questions: saving onto the source's own device, saving a file "
                    "too large for an archive uncompressed");
  recover->callback([options, &exitCode] { exitCode = RunRecover(*options); });
}

}  // namespace velmora::cli
