/*
 * Sweeps a whole disk for lost volumes and, for a command that names one, makes it the volume to
 * scan. SearchDisk opens the disk and fills the list inside `recovery`; OpenLostPartition runs it
 * first and then picks from that list. Progress and errors both go through the page.
 */
#include "cli/lost_partition_session.h"

#include "partitions/lost_partition_list.h"
#include "partitions/lost_partition_search.h"
#include "platform/disk_geometry.h"
#include "presentation/string_table.h"
#include "scan/source_session.h"

namespace velmora::cli {

void AddLostPartitionOptions(CLI::App& command, SourceOptions& options) {
  command
      .add_option("--partition", options.Partition,
                  "Sweep the disk for lost volumes and read found volume N (all entries)")
      ->check(CLI::NonNegativeNumber);
  // The range shuts out 0 because SearchDisk takes 0 as "use what the disk reports".
  command
      .add_option("--heads", options.Heads,
                  "Heads per cylinder for the sweep (default: the disk's, or 255)")
      ->check(CLI::Range(1u, 255u));
}

int SearchDisk(Recovery& recovery, const std::string& disk, const std::string& map,
               std::uint32_t heads, TerminalPage& page) {
  // A disk or map that cannot be opened has been told on the page already.
  std::uint32_t diskHeads = kDefaultHeads;
  auto device = OpenReadSource(disk, map, page, nullptr, nullptr, &diskHeads);
  if (!device || !OpenPhysicalDisk(recovery, std::move(device), disk, &page).Ok()) {
    return kExitFailure;
  }
  if (heads == 0) heads = diskHeads;
  page.SetStatusText(LoadString(216));
  // Must be set before the sweep: the test after it reads the same flag to decide whether the
  // closing messages are sent.
  page.WorkerActive = 1;
  SearchLostPartitions(recovery.VolumeContext, recovery.LostPartitionList, page, heads);
  if (page.TestWorkerActive() != 0) {
    page.SendMessage(WM_SEARCH_PROGRESS, 1, 1);
    page.SendMessage(WM_SEARCH_DONE, 0, 0);
  }
  page.WorkerActive = 0;
  page.FinishProgress();
  return WasInterrupted() ? kExitInterrupted : kExitOk;
}

int OpenLostPartition(Recovery& recovery, const SourceOptions& options, TerminalPage& page) {
  const int status = SearchDisk(recovery, options.Source, options.Map, options.Heads, page);
  // An interrupted sweep ends here as well, so no volume is picked from a partial list.
  if (status != kExitOk) return status;
  // options.Partition must hold a value; OpenAndScanSource checks that before calling.
  const std::size_t index = *options.Partition;
  const OpenResult prepared = PrepareLostPartition(recovery, index);
  if (prepared.Status == OpenStatus::NoSuchVolume) {
    page.ShowMessage("No lost logical drive " + std::to_string(index) + " was found on " +
                         options.Source + " (" + std::to_string(recovery.LostPartitionList.size()) +
                         " found).",
                     LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    return kExitFailure;
  }
  if (!prepared.Ok()) {
    page.ShowMessage(prepared.MessageText(), LoadString(148), MessageIcon::Error,
                     MessageButtons::Ok);
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace velmora::cli
