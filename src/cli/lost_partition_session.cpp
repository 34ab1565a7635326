#include "cli/lost_partition_session.h"

#include "partitions/lost_drive_info.h"
#include "partitions/lost_partition_list.h"
#include "partitions/lost_partition_search.h"
#include "platform/disk_geometry.h"
#include "platform/string_table.h"
#include "volume/boot_sector.h"
#include "volume/volume_context.h"

namespace velmora::cli {

void AddLostPartitionOptions(CLI::App& command, SourceOptions& options) {
  command
      .add_option("--partition", options.Partition,
                  "Sweep the disk for lost volumes and read found volume N (all entries)")
      ->check(CLI::NonNegativeNumber);
  command.add_option("--heads", options.Heads, "Heads per cylinder for the sweep (default: the disk's, or 255)")
      ->check(CLI::Range(1u, 255u));
}

int SearchDisk(const std::string& disk, std::uint32_t heads, TerminalPage& page) {
  CloseVolume();
  VolumeContext.DevicePath = disk;
  if (!OpenVolume()) return kExitFailure;  // OpenVolume has told the main window why
  const Device& device = *VolumeContext.DeviceHandle;
  VolumeContext.Partition.TotalSectors = device.Size() / kSectorSize;
  if (heads == 0) {
    const auto* file = dynamic_cast<const FileDevice*>(&device);
    heads = file ? DiskHeads(*file) : kDefaultHeads;
  }
  page.SetStatusText(LoadString(216));
  WorkerActive = 1;
  SearchLostPartitions(page, heads);
  if (TestWorkerActive() != 0) {
    page.SendMessage(WM_SEARCH_PROGRESS, 1, 1);
    page.SendMessage(WM_SEARCH_DONE, 0, 0);
  }
  WorkerActive = 0;
  page.FinishProgress();
  return WasInterrupted() ? kExitInterrupted : kExitOk;
}

int OpenLostPartition(const SourceOptions& options, TerminalPage& page) {
  const int status = SearchDisk(options.Source, options.Heads, page);
  if (status != kExitOk) return status;
  const std::size_t index = *options.Partition;
  if (index >= LostPartitionList.size()) {
    page.ShowMessage("No lost logical drive " + std::to_string(index) + " was found on " +
                         options.Source + " (" + std::to_string(LostPartitionList.size()) +
                         " found).",
                     LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    return kExitFailure;
  }
  // The disk stays open; the chosen volume's record replaces the disk's.
  const PartitionRecord chosen = LostPartitionList[index];
  VolumeContext.Partition = chosen;
  if (!PrepareVolume()) {
    page.ShowMessage(LoadString(258), LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    return kExitFailure;
  }
  VolumeContext.DevicePath = DescribeLostPartition(index, chosen).Letter;
  return kExitOk;
}

}  // namespace velmora::cli
