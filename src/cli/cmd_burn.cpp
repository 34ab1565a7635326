// burn: scan a source as list does, tick what was asked for and burn it to a CD/DVD, or to an
// ISO image file through a "stdio:" pseudo drive, by way of a cache folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/save_options.h"
#include "cli/source_session.h"
#include "output/burn_engine.h"
#include "output/burning_kit.h"
#include "output/save_run.h"
#include "platform/same_device.h"
#include "presentation/string_table.h"

namespace velmora::cli {

namespace {

// What the command line fills in and RunBurn reads. An empty Select stands for everything, and Yes
// decides the answer given to every yes/no question of the run.
struct BurnOptions {
  SourceOptions Source;
  std::string Drive;
  std::string Cache;
  std::vector<std::string> Select;
  bool Zip = false;
  std::vector<std::string> Exclude;
  bool Yes = false;
};

// Joins a relative path to the working folder without resolving "." or ".." in it. If the working
// folder cannot be read, the path comes back as it was given.
std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string here(4096, '\0');
  if (!::getcwd(here.data(), here.size())) return path;
  // getcwd leaves a terminated string in the 4096-byte buffer; the zeros after it must go before
  // anything is appended.
  here.resize(std::char_traits<char>::length(here.c_str()));
  return here + "/" + path;
}

// Takes a path with a slash in it: "/tmp/a.iso" gives "/tmp". For "/a.iso" the cut would leave an
// empty string, so the root is returned by name.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The cache folder as an absolute path (the kit reads it from elsewhere), or empty after telling
// the user why it cannot take the cache.
std::string CacheFolder(const std::string& given) {
  const std::string path = AbsolutePath(given);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    std::cerr << "No folder " << path << " for the cache: " << std::strerror(errno) << ".\n";
    return {};
  }
  if (!S_ISDIR(st.st_mode)) {
    std::cerr << "The cache " << path << " is not a folder.\n";
    return {};
  }
  // Creating files in a folder takes the right to enter it as well as to write to it.
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    std::cerr << "The cache cannot be written in " << path << ": " << std::strerror(errno) << ".\n";
    return {};
  }
  return path;
}

// The recorder address the kit takes, or empty after telling the user why not.
std::string RecorderAddress(const BurnOptions& options, TerminalPage& page) {
  // An empty result means the drive was not given in the pseudo drive form, and it is then looked
  // up as a device below.
  const std::string pseudo = PseudoDrivePath(options.Drive);
  if (!pseudo.empty()) {
    const std::string path = AbsolutePath(pseudo);
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
      std::cerr << "No folder " << FolderOf(path) << " for the image file.\n";
      return {};
    }
    // The source is only ever read: an image must never be written over it or its device; a
    // file that is no ISO image is never written over either. Both are told before the scan.
    struct stat source {};
    const bool known = ::stat(options.Source.Source.c_str(), &source) == 0;
    if (const int refusal = ImageFileRefusal(path, known ? &source : nullptr); refusal != 0) {
      std::cerr << FormatString(refusal, path) << '\n';
      return {};
    }
    // The refusal above is final, but an image that merely shares the source's device is put to
    // the user as a question. The page answers it by the choice RunBurn set beforehand.
    if ((DestinationOnSource(FolderOf(path), options.Source.Source) &&
         page.ShowMessage(LoadString(237), LoadString(161), MessageIcon::Question,
                          MessageButtons::YesNo) != MessageAnswer::Yes)) {
      std::cerr << "The burn was not started: " << path << " lies on the source.\n";
      return {};
    }
    return PseudoDriveAddress(path);
  }
  // Only the existence of the path is tested here. When it fails, the recorders found are listed
  // so that the user can pick an address.
  struct stat st {};
  if (options.Drive.empty() || ::stat(options.Drive.c_str(), &st) != 0) {
    std::cerr << "No recorder at " << options.Drive
              << " (give /dev/sr0 or stdio:PATH; see the recorders "
              << "below).\n";
    for (const RecorderInfo& recorder : ListRecorders()) {
      std::cerr << "  " << recorder.Address << "  " << recorder.Name << '\n';
    }
    return {};
  }
  return options.Drive;
}

// Runs the burn from start to finish and turns its outcome into the exit code. What can be judged
// from the options alone comes before the scan, which may take long; what depends on the opened
// source or the ticked items comes after it.
int RunBurn(const BurnOptions& options) {
  TerminalPage page;
  SaveRun run;
  if (!SetExcludedTypes(options.Exclude, run.Settings.ExcludedTypeList, page)) return kExitUsage;
  // Must come before RecorderAddress, which may already ask a question.
  page.SetYesNoAnswer(options.Yes ? MessageAnswer::Yes : MessageAnswer::No);
  const std::string cache = CacheFolder(options.Cache);
  if (cache.empty()) return kExitUsage;
  const std::string recorder = RecorderAddress(options, page);
  if (recorder.empty()) return kExitUsage;
  if (!Burner().Ready()) {
    std::cerr << "The burning libraries did not start: " << Burner().LastError() << '\n';
    return kExitFailure;
  }

  Recovery recovery;
  const int status = OpenAndScan(recovery, options.Source, page);
  if (status != kExitOk) return status;
  const int ticked =
      TickSelection(recovery.Tree, options.Select, recovery.VolumeContext.Partition.FileSystem);
  if (ticked != kExitOk) return ticked;

  // Asked only after the scan, because the comparison needs the path of the source as it was
  // really opened, which can differ from the one typed.
  if (DestinationOnSource(cache, OpenedSourcePath(recovery, options.Source)) &&
      page.ShowMessage(LoadString(247), LoadString(161), MessageIcon::Question,
                       MessageButtons::YesNo) != MessageAnswer::Yes) {
    std::cerr << "The burn was not started (--yes keeps the cache there anyway).\n";
    return kExitFailure;
  }
  if (!ConfirmFreeSpace(page, cache, recovery, "burn")) return kExitFailure;
  AnswerRenames(page);

  // The recorder and the settings below have to be in place before BurnThreadProc starts the work.
  Burner().SetRecorder(recorder);
  SaveSettings& settings = run.Settings;
  settings.DestinationDrive = cache;
  settings.CompressOutput = options.Zip ? 1 : 0;
  // The recovered files go to the cache folder as their destination, and this flag marks the run
  // as one that ends in a burn.
  settings.BurnToDisc = 1;
  settings.ExcludeTypes = options.Exclude.empty() ? 0 : 1;
  BurnJob job(run);
  // Marks the worker as active just for the length of the call, which is made directly and not on
  // a thread started here.
  page.WorkerActive = 1;
  page.SetStatusText(LoadString(227));
  BurnThreadProc(recovery, page, job);
  page.WorkerActive = 0;
  page.FinishProgress();
  // The cache is gone: the files are named as the disc (or, with --zip, its archives) holds them.
  if (job.LastBurnResult == 1) {
    WarnIncompleteFiles(run, "", options.Zip ? " in the disc's archives" : " on the disc");
  }
  // An interrupt decides the exit code even when the write had already completed; only the message
  // depends on the burn's result. That is why it is tested before success and failure.
  if (WasInterrupted()) {
    if (job.LastBurnResult != 1) std::cerr << "The burn was stopped before the write completed.\n";
    return kExitInterrupted;
  }
  if (job.LastBurnResult != 1) return kExitFailure;
  // A completed burn still reports kExitIncomplete when some files were recovered with parts
  // missing, so a script can tell the two apart.
  return run.IncompleteFiles.empty() ? kExitOk : kExitIncomplete;
}

}  // namespace

// Registers the options and the action. The parser writes into `options` after this function has
// returned, so the callback shares ownership of it; `exitCode` is held by reference and must
// outlive the parse.
void AddBurnCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<BurnOptions>();
  CLI::App* burn = app.add_subcommand("burn",
                                      "Burn what can be recovered from a source to a CD/DVD or an "
                                      "ISO image file, through a cache folder");
  AddSourceOptions(*burn, options->Source, "Scan live entries too (as for a lost partition)");
  burn->add_option("--drive", options->Drive,
                   "The recorder (/dev/sr0), or stdio:PATH to write an ISO image file (or block "
                   "device) instead")
      ->required();
  burn->add_option("--cache", options->Cache,
                   "Folder for the cache the disc is made from; removed again after the write")
      ->required();
  burn->add_option("--select", options->Select,
                   "Path of an item to burn with everything below it, as list prints it; "
                   "* and ? match as in Find (one path or pattern per option, repeatable; "
                   "default: everything)");
  burn->add_flag("--zip", options->Zip, "Pack the recovered files into ZIP archives on the disc");
  // The delimiter splits one value into several: "doc,tmp" arrives as two entries.
  burn->add_option("--exclude", options->Exclude, "File types to leave out, e.g. doc,tmp")
      ->delimiter(',');
  burn->add_flag("--yes", options->Yes,
                 "Answer Yes to the questions: a cache or image file on the source's own device, a "
                 "cache folder with less free space than the ticked data, "
                 "burning a file too large for an archive uncompressed");
  burn->callback([options, &exitCode] { exitCode = RunBurn(*options); });
}

}  // namespace velmora::cli
