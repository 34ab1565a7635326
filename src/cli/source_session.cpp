#include "cli/source_session.h"

#include "cli/lost_partition_session.h"
#include "presentation/string_table.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"

namespace velmora::cli {

void AddSourceOptions(CLI::App& command, SourceOptions& options, const std::string& allHelp) {
  command.add_option("SOURCE", options.Source, "Block device or disk image")->required();
  command.add_flag("--all", options.All, allHelp);
  AddLostPartitionOptions(command, options);
}

int OpenAndScan(Recovery& recovery, const SourceOptions& options, TerminalPage& page) {
  if (options.Partition) {
    // A lost volume has no deleted-only view: everything on it is what was lost.
    if (const int status = OpenLostPartition(recovery, options, page); status != kExitOk) {
      return status;
    }
    page.WorkerActive = 1;
    ScanThreadProc(recovery, page, 0);
    page.WorkerActive = 0;
    page.FinishProgress();
    return WasInterrupted() ? kExitInterrupted : kExitOk;
  }
  const OpenResult opened = OpenLogicalDrive(recovery, options.Source, &page);
  if (!opened.Ok()) {
    // A source that cannot be opened has been told on the page already.
    if (opened.Status != OpenStatus::CannotOpen) {
      page.ShowMessage(opened.MessageText(), LoadString(148), MessageIcon::Error,
                       MessageButtons::Ok);
    }
    return kExitFailure;
  }
  page.WorkerActive = 1;
  ScanThreadProc(recovery, page, options.All ? 0 : 1);
  page.WorkerActive = 0;
  page.FinishProgress();
  return WasInterrupted() ? kExitInterrupted : kExitOk;
}

}  // namespace velmora::cli
