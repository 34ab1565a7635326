/*
 * Gets a command from its source options to a scanned tree. OpenAndScan is the entry: it loads a
 * saved scan, or opens a lost volume, a volume of a partitioned disk or an unpartitioned source,
 * and runs the scan on it. Functions report a problem where it occurs and pass back a status, so
 * callers must know which failures have already been told. `recovery` carries the opened volume
 * and the tree between the steps, and SavedScanInfo records how the scan was made.
 */
#include "cli/source_session.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/item_path.h"
#include "cli/lost_partition_session.h"
#include "images/disk_volumes.h"
#include "images/image_source.h"
#include "images/rescue_map.h"
#include "platform/disk_geometry.h"
#include "presentation/size_text.h"
#include "presentation/string_table.h"
#include "saved_scan/scan_source.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "volume/tree_selection.h"

namespace velmora::cli {

static int OpenAndScanSource(Recovery& recovery, const SourceOptions& options, TerminalPage& page);

void AddSourceOptions(CLI::App& command, SourceOptions& options, const std::string& allHelp) {
  command.add_option("SOURCE", options.Source,
                     "Block device or disk image (with --from-scan: where its source lies now)");
  CLI::Option* all = command.add_flag("--all", options.All, allHelp);
  CLI::Option* volume =
      command.add_option("--volume", options.Volume,
                         "Read the volume in partition N of the disk's table (see volumes)");
  AddMapOption(command, options.Map);
  // Has to run before the lookups of --partition and --heads below, which find only options
  // already added.
  AddLostPartitionOptions(command, options);
  CLI::Option* partition = command.get_option_no_throw("--partition");
  if (partition) volume->excludes(partition);
  CLI::Option* fromScan = command.add_option(
      "--from-scan", options.FromScan,
      "Read what was found from a scan saved with list --save-scan instead of scanning again; "
      "its source is checked before any content is read");
  // excludes works in both directions in CLI11, so the order in which the user types the options
  // does not matter.
  fromScan->excludes(all)->excludes(volume);
  if (partition) fromScan->excludes(partition);
  if (CLI::Option* heads = command.get_option_no_throw("--heads")) fromScan->excludes(heads);
  // SOURCE may be left out only when a saved scan says where the source was.
  command.parse_complete_callback([&options] { RequireSource(options); });
}

void RequireSource(const SourceOptions& options) {
  if (options.Source.empty() && options.FromScan.empty()) throw CLI::RequiredError("SOURCE");
}

void AddCarveOption(CLI::App& command, SourceOptions& options) {
  CLI::Option* carve = command.add_flag(
      "--carve", options.Carve,
      "Also search the free space for files by their content (JPEG, PNG, PDF, ZIP and "
      "Office documents, ...); they are listed under \"Carved files\". A source "
      "with no volume this program reads is searched whole");
  // A saved scan is read, not scanned: there is nothing to search with it.
  if (CLI::Option* fromScan = command.get_option_no_throw("--from-scan")) carve->excludes(fromScan);
}

void AddMapOption(CLI::App& command, std::string& map) {
  command.add_option("--map", map,
                     "GNU ddrescue map file of the image: what it does not mark as rescued (+) "
                     "is read as unreadable");
}

std::unique_ptr<Device> OpenReadSource(const std::string& source, const std::string& map,
                                       TerminalPage& page, SourceInfo* info, bool* partition,
                                       std::uint32_t* heads, OpenedImage* container) {
  OpenedImage image = OpenImage(source);
  if (!image.Ok()) {
    TellOpenFailureText(&page, image.FailureText());
    return nullptr;
  }
  std::unique_ptr<Device> device = std::move(image.Source);
  // Null for a source that is not a FileDevice; it then counts as no partition and gets the
  // default number of heads.
  const auto* file = dynamic_cast<const FileDevice*>(device.get());
  // These details are taken before the map is applied, because `device` is handed over to
  // ApplyRescueMap and `file` points into it. They describe the source itself, and may be filled
  // in even when the map then fails.
  if (info) *info = ProbeOpenedSource(*device);
  if (partition) *partition = file && IsPartitionDevice(*file);
  if (heads) *heads = file ? DiskHeads(*file) : kDefaultHeads;
  if (container) *container = std::move(image);
  if (map.empty()) return device;
  TableText why;
  auto mapped = ApplyRescueMap(std::move(device), source, map, why);
  if (!mapped) {
    page.ShowMessage(why, TableText(148), MessageIcon::Error, MessageButtons::Ok);
    return nullptr;
  }
  // The cast relies on ApplyRescueMap returning a RescueMapDevice whenever it succeeds.
  std::cerr << TerminalText(static_cast<RescueMapDevice&>(*mapped).Describe(map).English()) << '\n';
  return mapped;
}

namespace {

std::string VolumeChoices(const std::vector<DiskVolume>& volumes) {
  std::string text;
  for (const DiskVolume& volume : volumes) {
    // Sizes count 512 bytes per sector: 2048 sectors are shown as 1048576 bytes' worth.
    text += "\n  --volume " + std::to_string(volume.Entry.Number) + "  " + volume.FileSystemText +
            "  " + FormatSize(volume.Entry.TotalSectors * 512);
  }
  return text;
}

// Opens the source; on a partitioned disk the volume asked for (or the only one).
OpenResult OpenSource(Recovery& recovery, const SourceOptions& options, TerminalPage& page,
                      int& exitCode) {
  // Failure is the default; it becomes kExitUsage only where the user has to choose a different
  // volume.
  exitCode = kExitFailure;
  SourceInfo info;
  bool partition = false;
  auto device = OpenReadSource(options.Source, options.Map, page, &info, &partition);
  // Why not has been told already.
  if (!device) return {OpenStatus::CannotOpen, 289, 0, {}};
  const std::vector<DiskVolume> volumes = ListDiskVolumes(*device);
  if (volumes.empty()) {
    // Without a table the source is itself volume 1, so --volume 1 is accepted and any other
    // number refused.
    if (options.Volume && *options.Volume != 1) {
      page.ShowMessage(options.Source + " holds no partition table: it is one volume, number 1.",
                       LoadString(148), MessageIcon::Error, MessageButtons::Ok);
      exitCode = kExitUsage;
      // NoSuchVolume also tells OpenAndScanSource that the message has been shown and that
      // `exitCode` holds the code to return.
      return {OpenStatus::NoSuchVolume, 0, 0, {}};
    }
    return OpenLogicalDrive(recovery, std::move(device), options.Source, info, partition, &page);
  }
  if (!options.Volume && volumes.size() > 1) {
    page.ShowMessage(options.Source + " holds " + std::to_string(volumes.size()) +
                         " volumes; choose one with --volume N:" + VolumeChoices(volumes),
                     LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    exitCode = kExitUsage;
    return {OpenStatus::NoSuchVolume, 0, 0, {}};
  }
  // A sole volume is opened by its own entry number, which need not be 1.
  const std::uint32_t number = options.Volume ? *options.Volume : volumes.front().Entry.Number;
  OpenResult opened = OpenDiskVolume(recovery, std::move(device), options.Source, number, &page);
  if (opened.Status == OpenStatus::NoSuchVolume) {
    page.ShowMessage(options.Source + " has no volume " + std::to_string(number) +
                         "; its volumes:" + VolumeChoices(volumes),
                     LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    exitCode = kExitUsage;
  }
  return opened;
}

}  // namespace

// `saved` is taken by value, so adding the program version does not touch the caller's copy.
// `status` is the result of the scan, and anything but kExitOk refuses the save.
int SaveScanFile(const std::string& path, const Recovery& recovery, SavedScanInfo saved, int status,
                 TerminalPage& page) {
  // A stopped scan is not kept: opened again, it would pass for a whole one.
  if (status != kExitOk) {
    std::cerr << "The scan was stopped before its end, so it was not saved.\n";
    return kExitFailure;
  }
  saved.ProgramVersion = VELMORA_VERSION;
  if (const TableText failure = WriteSavedScan(path, recovery.Tree, saved); !failure.empty()) {
    page.ShowMessage(failure, LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    return kExitFailure;
  }
  std::cerr << FormatString(1581, path) << '\n';
  return kExitOk;
}

std::string OpenedSourcePath(const Recovery& recovery, const SourceOptions& options) {
  const std::string& opened = recovery.VolumeContext.SourcePath;
  // With --from-scan SOURCE may be empty, so the path recorded when the volume was opened comes
  // first.
  return opened.empty() ? options.Source : opened;
}

namespace {

int OpenFromScan(Recovery& recovery, const SourceOptions& options, TerminalPage& page,
                 SavedScanInfo* saved) {
  SavedScanInfo info;
  ReopenedSource source;
  const TableText failure =
      OpenSavedScan(recovery, options.FromScan, info, source, options.Source, options.Map);
  if (!failure.empty()) {
    page.ShowMessage(failure, LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    return kExitFailure;
  }
  // The command line starts from no ticks, as after a scan.
  ClearCheckMarks(recovery.Tree.RootItem);
  if (recovery.Tree.RootItem) recovery.Tree.RootItem->CheckMark = 0;
  if (!recovery.ContentUnavailable.empty()) {
    // A listing can do without the content, so it goes on with a note; a command that has to read
    // files stops here.
    if (options.NeedsContent) {
      page.ShowMessage(
          recovery.ContentUnavailable + "\nGive the source's path as SOURCE to read it from there.",
          LoadString(148), MessageIcon::Error, MessageButtons::Ok);
      return kExitFailure;
    }
    std::cerr << recovery.ContentUnavailable.English() << '\n';
  }
  // Filled only on success; the error returns above leave the caller's value as it was.
  if (saved) *saved = std::move(info);
  return kExitOk;
}

// What the scan just made was, for saving it.
void DescribeNewScan(const Recovery& recovery, const SourceOptions& options, SavedScanInfo& saved) {
  saved = {};
  DescribeScan(recovery, saved);
  // Must agree with the mode OpenAndScanSource passes to ScanThreadProc. --partition 2 without
  // --all gives DeletedOnly false, LostPartition 2 and, with no --volume, VolumeNumber 0.
  saved.DeletedOnly = !options.All && !options.Partition;
  saved.Carved = options.Carve;
  saved.VolumeNumber = options.Volume.value_or(0);
  // -1 stands for no lost volume, since 0 is a number --partition accepts.
  saved.LostPartition = options.Partition ? static_cast<std::int64_t>(*options.Partition) : -1;
  if (!options.Map.empty()) {
    std::error_code error;
    // A relative path would point elsewhere when the saved scan is opened from another folder. If
    // it cannot be made absolute, it is kept as typed.
    const auto absolute = std::filesystem::absolute(options.Map, error);
    saved.MapPath = error ? options.Map : absolute.lexically_normal().string();
  }
}

}  // namespace

int OpenAndScan(Recovery& recovery, const SourceOptions& options, TerminalPage& page,
                SavedScanInfo* saved) {
  if (!options.FromScan.empty()) return OpenFromScan(recovery, options, page, saved);
  const int status = OpenAndScanSource(recovery, options, page);
  // An interrupted or failed scan leaves `saved` untouched.
  if (saved && status == kExitOk) DescribeNewScan(recovery, options, *saved);
  return status;
}

static int OpenAndScanSource(Recovery& recovery, const SourceOptions& options, TerminalPage& page) {
  if (options.Partition) {
    // A lost volume has no deleted-only view: everything on it is what was lost.
    if (const int status = OpenLostPartition(recovery, options, page); status != kExitOk) {
      return status;
    }
    page.WorkerActive = 1;
    // The mode is 0 whether or not --all was given, which is why DescribeNewScan looks at
    // options.Partition too.
    ScanThreadProc(recovery, page, 0, options.Carve);
    page.WorkerActive = 0;
    page.FinishProgress();
    return WasInterrupted() ? kExitInterrupted : kExitOk;
  }
  int failure = kExitFailure;
  OpenResult opened = OpenSource(recovery, options, page, failure);
  // A volume asked for by number is not swapped for the whole disk; the fallback applies only when
  // the user left the choice open.
  if (opened.Status == OpenStatus::NotRecognized && options.Carve && !options.Volume) {
    // Nothing to list, but the files may still be there to carve.
    if (auto device = OpenReadSource(options.Source, options.Map, page)) {
      opened = OpenPhysicalDisk(recovery, std::move(device), options.Source, &page);
      if (opened.Ok()) {
        std::cerr << "No volume this program reads was found: the whole source is searched for "
                     "files by their content.\n";
      }
    }
  }
  if (!opened.Ok()) {
    // A source that cannot be opened, or a volume not chosen, has been told already.
    if (opened.Status == OpenStatus::NoSuchVolume) return failure;
    // OpenReadSource has already explained CannotOpen, so a second message would repeat it.
    if (opened.Status != OpenStatus::CannotOpen) {
      page.ShowMessage(opened.MessageText(), LoadString(148), MessageIcon::Error,
                       MessageButtons::Ok);
    }
    return kExitFailure;
  }
  page.WorkerActive = 1;
  // Mode 1 limits the scan to deleted files, and --all turns it into 0.
  ScanThreadProc(recovery, page, options.All ? 0 : 1, options.Carve);
  page.WorkerActive = 0;
  page.FinishProgress();
  // The scan call gives no result here, so the interrupt state decides whether the tree counts as
  // complete.
  return WasInterrupted() ? kExitInterrupted : kExitOk;
}

}  // namespace velmora::cli
