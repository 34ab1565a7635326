// recover: scan a source as list does, tick what was asked for and save it.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "carving/carved_item.h"
#include "cli/commands.h"
#include "cli/filter_options.h"
#include "cli/item_path.h"
#include "cli/save_options.h"
#include "cli/source_session.h"
#include "output/content_verdict.h"
#include "output/save_engine.h"
#include "output/save_run.h"
#include "platform/same_device.h"
#include "presentation/string_table.h"
#include "volume/item_filter.h"
#include "volume/tree_selection.h"

namespace velmora::cli {

namespace {

// Filled by both recover and carve, which run the same RunRecover. A field that carve offers no
// option for keeps its default here, so its filter and skip steps do nothing.
struct RecoverOptions {
  SourceOptions Source;
  std::string To;
  std::vector<std::string> Select;
  bool Zip = false;
  std::vector<std::string> Exclude;
  bool Yes = false;
  bool SkipOverwritten = false;
  bool SkipDamaged = false;
  FilterOptions Filter;
  std::string Report;
  std::string SaveScan;  // carve: where to save the scan, for --from-scan later
};

// The terminal's page of a save: progress and messages as for any job, plus the destination.
class RecoverPage : public TerminalPage {
 public:
  // Puts the destination into string 217 as the status line, then lets the base class do its own
  // part.
  void DestinationChanged(const std::string& path, std::uint64_t forBurn) override {
    SetStatusText(FormatString(217, path));
    TerminalPage::DestinationChanged(path, forBurn);
  }
  // Opens nothing: the path is only remembered, and RunRecover prints it to stdout once the
  // progress display is finished.
  void OpenFolder(const std::string& path) override { shown_ = path; }
  const std::string& ShownFolder() const { return shown_; }

 private:
  std::string shown_;
};

// Goes from cheap checks to costly work: option words, scan, ticking, narrowing the ticks,
// questions about the destination, and then the save. Each step before the save can end the
// command with its own exit code, so nothing is written to the destination folder until the
// selection and the answers are settled.
int RunRecover(const RecoverOptions& options) {
  RecoverPage page;
  SaveRun run;
  // Excluded types and filter words are checked before the source is opened, so a mistyped word
  // costs no scan. The type list goes straight into the settings of the run that is used for the
  // save below.
  if (!SetExcludedTypes(options.Exclude, run.Settings.ExcludedTypeList, page)) return kExitUsage;
  ItemFilter filter;
  if (!MakeItemFilter(options.Filter, filter)) return kExitUsage;

  Recovery recovery;
  SavedScanInfo saved;
  const int status = OpenAndScan(recovery, options.Source, page, &saved);
  if (status != kExitOk) return status;
  // Comes before any ticking, so the scan file exists even when a later step finds nothing to
  // recover or the save is refused. `status` is kExitOk by this point.
  if (!options.SaveScan.empty()) {
    if (const int saving = SaveScanFile(options.SaveScan, recovery, saved, status, page);
        saving != kExitOk) {
      return saving;
    }
  }

  // Looks at the first selection only, which is enough for carve because it sets exactly one. It
  // gives an empty search its own message instead of leaving TickSelection to look for the carved
  // folder.
  if (options.Source.Carve && !options.Select.empty() &&
      options.Select.front() == kCarvedFolderNameUtf8 && !HasCarvedFiles(recovery.Tree)) {
    std::cerr << "No file was found by its content: nothing to recover.\n";
    return kExitFailure;
  }
  const int ticked =
      TickSelection(recovery.Tree, options.Select, recovery.VolumeContext.Partition.FileSystem,
                    options.SkipOverwritten);
  if (ticked != kExitOk) return ticked;
  if (filter.Active()) {
    // What list shows with the same options, within what --select ticked.
    TreeIndex index(recovery.Tree.RootItem);
    // Only takes ticks away, so the filter can't bring back an item that --select left out. The
    // recount must follow, because the test below reads Totals.SelectedFiles.
    UntickUnmatched(index, filter);
    RecountSelection(recovery.Tree);
    if (recovery.Tree.Totals.SelectedFiles == 0) {
      std::cerr << "No file matches the filter: nothing to recover.\n";
      return kExitFailure;
    }
  }
  if (options.SkipDamaged) {
    // Works on what the filter left ticked. With a result of 0 no tick has changed, so the earlier
    // totals still hold and the recount is skipped.
    if (const std::uint64_t left = UntickDamaged(recovery.VolumeContext, recovery.Tree.RootItem);
        left != 0) {
      std::cerr << left << " damaged file(s) left out.\n";
      RecountSelection(recovery.Tree);
      if (recovery.Tree.Totals.SelectedFiles == 0) {
        std::cerr << "No file is selected: nothing to recover.\n";
        return kExitFailure;
      }
    }
  }

  // Must come before the first question, since the page replies with this value instead of waiting
  // for a person. Without --yes the reply is No, which turns down a save onto the source's own
  // device.
  page.SetYesNoAnswer(options.Yes ? MessageAnswer::Yes : MessageAnswer::No);
  // The question is asked only when the destination lies on the source's device, because && stops
  // at the first false operand. Writing there could overwrite the very clusters that are to be
  // recovered.
  if (DestinationOnSource(options.To, OpenedSourcePath(recovery, options.Source)) &&
      page.ShowMessage(LoadString(237), LoadString(161), MessageIcon::Question,
                       MessageButtons::YesNo) != MessageAnswer::Yes) {
    std::cerr << "The save was not started (--yes saves there anyway).\n";
    return kExitFailure;
  }
  // Has to wait until the ticks are final, as the space needed depends on what is still selected.
  if (!ConfirmFreeSpace(page, options.To, recovery, "save")) return kExitFailure;
  AnswerRenames(page);

  SaveSettings& settings = run.Settings;
  settings.DestinationDrive = options.To;
  settings.CompressOutput = options.Zip ? 1 : 0;
  settings.BurnToDisc = 0;
  // Only the switch is set here; the list it belongs to was filled by SetExcludedTypes at the
  // start.
  settings.ExcludeTypes = options.Exclude.empty() ? 0 : 1;
  settings.WriteReport = options.Report.empty() ? 0 : 1;
  settings.ReportPath = options.Report;
  // Ctrl+C stops a job by clearing this flag, so it is set before the save starts. SaveThreadProc
  // is called directly here, not on a thread of its own, and the results in `run` are read once it
  // has returned.
  page.WorkerActive = 1;
  SaveThreadProc(recovery, page, run);
  page.WorkerActive = 0;
  page.FinishProgress();
  // Adds a slash only where it is missing: "/mnt/out" becomes "/mnt/out/", while "/mnt/out/" stays
  // as it is. The removed files further down are joined to the destination in the same way.
  WarnIncompleteFiles(run, options.To + (options.To.ends_with('/') ? "" : "/"), "");
  if (!page.ShownFolder().empty()) std::cout << page.ShownFolder() << '\n';
  if (!run.ReportFile.empty()) std::cerr << "Report: " << TerminalText(run.ReportFile) << '\n';
  // Tested before the save's own result, so a Ctrl+C sets the exit code even if the save got
  // through. In that case LastSaveResult is 1 and the "stopped" message is left out.
  if (WasInterrupted()) {
    if (run.LastSaveResult != 1) {
      std::cerr << "The save was stopped before it completed (" << run.SavedFiles
                << " file(s) saved).\n";
      for (const std::string& removed : run.RemovedPartialFiles) {
        std::cerr << TerminalText(FormatString(
                         1315, options.To + (options.To.ends_with('/') ? "" : "/") + removed))
                  << '\n';
      }
    }
    return kExitInterrupted;
  }
  // A save that did not complete outranks incomplete files: kExitIncomplete is returned only when
  // the save itself went through but some files could not be read whole.
  if (run.LastSaveResult != 1) return kExitFailure;
  return run.IncompleteFiles.empty() ? kExitOk : kExitIncomplete;
}

}  // namespace

void AddRecoverCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<RecoverOptions>();
  CLI::App* recover =
      app.add_subcommand("recover", "Save what can be recovered from a source into a folder");
  AddSourceOptions(*recover, options->Source, "Scan live entries too (as for a lost partition)");
  AddCarveOption(*recover, options->Source);
  recover
      ->add_option("--to", options->To,
                   "Destination folder; the files go into a new Undelete<n> in it")
      ->required();
  // Has no delimiter, unlike --exclude, so a path that contains a comma stays in one piece.
  recover->add_option("--select", options->Select,
                      "Path of an item to recover with everything below it, as list prints it; "
                      "* and ? match as in Find (one path or pattern per option, repeatable; "
                      "default: everything)");
  recover->add_flag("--zip", options->Zip, "Pack the recovered files into ZIP archives");
  // The delimiter splits one argument into several entries: "doc,tmp" arrives as "doc" and "tmp".
  recover->add_option("--exclude", options->Exclude, "File types to leave out, e.g. doc,tmp")
      ->delimiter(',');
  recover->add_flag("--skip-overwritten", options->SkipOverwritten,
                    "Leave out deleted files whose first cluster another file has taken since");
  recover->add_flag("--skip-damaged", options->SkipDamaged,
                    "Leave out deleted files whose content fails the check of its format "
                    "(JPEG, PNG, PDF, ZIP and Office documents, ...)");
  AddFilterOptions(*recover, options->Filter);
  recover->add_option("--report", options->Report,
                      "Write a CSV report of the save to FILE (outside the saved folder): each "
                      "file's path, where it went, size, time, condition, content check, the "
                      "SHA-256 of what was written and whether it was read completely, then the "
                      "totals");
  recover->add_flag(
      "--yes", options->Yes,
      "Answer Yes to the questions: saving onto the source's own device or onto one with "
      "less free space than the ticked data, saving a file "
      "too large for an archive uncompressed");
  recover->callback([options, &exitCode] { exitCode = RunRecover(*options); });
}

// A shorter way into RunRecover with the carving choices fixed. It registers its own few source
// options instead of calling AddSourceOptions, so the ones it leaves out are unknown to this
// subcommand.
void AddCarveCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<RecoverOptions>();
  CLI::App* carve = app.add_subcommand(
      "carve",
      "Search a source's free space for files by their content and save them into a "
      "folder (recover --carve --select \"Carved files\")");
  carve->add_option("SOURCE", options->Source.Source, "Block device or disk image")->required();
  carve->add_option("--volume", options->Source.Volume,
                    "Read the volume in partition N of the disk's table (see volumes)");
  AddMapOption(*carve, options->Source.Map);
  carve
      ->add_option("--to", options->To,
                   "Destination folder; the files go into a new Undelete<n> in it")
      ->required();
  carve->add_flag("--zip", options->Zip, "Pack the recovered files into ZIP archives");
  carve->add_option("--save-scan", options->SaveScan,
                    "Save the scan with the files found by their content to FILE (" +
                        std::string(kSavedScanExtension) +
                        "), to list or recover them from later with --from-scan");
  carve->add_option("--report", options->Report,
                    "Write a CSV report of the save to FILE (outside the saved folder), as "
                    "recover --report does");
  carve->add_flag("--yes", options->Yes,
                  "Answer Yes to the questions: saving onto the source's own device or onto one "
                  "with less free space than the carved data");
  // Neither field has an option in this command, so both are set here, just before the run. The
  // selection must be the carved folder's name, since RunRecover compares against that constant to
  // notice that nothing was carved.
  carve->callback([options, &exitCode] {
    options->Source.Carve = true;
    options->Select = {std::string(kCarvedFolderNameUtf8)};
    exitCode = RunRecover(*options);
  });
}

}  // namespace velmora::cli
