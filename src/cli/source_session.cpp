#include "cli/source_session.h"

#include <cstring>

#include "cli/lost_partition_session.h"
#include "platform/source_probe.h"
#include "platform/string_table.h"
#include "scan/scan_job.h"
#include "volume/boot_sector.h"
#include "volume/volume_context.h"

namespace velmora::cli {

void AddSourceOptions(CLI::App& command, SourceOptions& options, const std::string& allHelp) {
  command.add_option("SOURCE", options.Source, "Block device or disk image")->required();
  command.add_flag("--all", options.All, allHelp);
  AddLostPartitionOptions(command, options);
}

int OpenAndScan(const SourceOptions& options, TerminalPage& page) {
  if (options.Partition) {
    // A lost volume has no deleted-only view: everything on it is what was lost.
    if (const int status = OpenLostPartition(options, page); status != kExitOk) return status;
    WorkerActive = 1;
    ScanThreadProc(page, 0);
    WorkerActive = 0;
    page.FinishProgress();
    return WasInterrupted() ? kExitInterrupted : kExitOk;
  }
  CloseVolume();
  int error = 0;
  const auto info = ProbeSource(options.Source, error);
  VolumeContext.DevicePath = options.Source;
  std::string reason;
  if (!info || !OpenVolume(&reason)) {
    // OpenVolume tells the main window; the probe's failure is told here the same way.
    if (!info) {
      page.ShowMessage(LoadString(147) + "\n" + std::strerror(error), LoadString(148),
                       MessageIcon::Error, MessageButtons::Ok);
    }
    return kExitFailure;
  }
  PrimeLogicalDrive(info->FileSystemName, info->SizeBytes);
  if (!PrepareVolume()) {
    page.ShowMessage(LoadString(147) + "\n" + "No FAT16, FAT32 or NTFS volume was recognised.",
                     LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    return kExitFailure;
  }
  WorkerActive = 1;
  ScanThreadProc(page, options.All ? 0 : 1);
  WorkerActive = 0;
  page.FinishProgress();
  return WasInterrupted() ? kExitInterrupted : kExitOk;
}

}  // namespace velmora::cli
