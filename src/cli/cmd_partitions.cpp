/*
 * Runs a search of a whole disk for lost volumes and prints what it finds, one record per line, as
 * text or as JSON Lines. The command line fills a PartitionsOptions, whose callback hands it to
 * RunPartitions. That fills a Recovery through SearchDisk and passes its list to one of the two
 * printers. Records go to stdout and the closing count to stderr, so a pipe receives records
 * alone.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/lost_partition_session.h"
#include "cli/source_session.h"
#include "partitions/lost_drive_info.h"
#include "partitions/lost_partition_list.h"

namespace velmora::cli {

namespace {

struct PartitionsOptions {
  std::string Disk;
  std::string Map;
  // 0 stands for "not given": the range check on --heads refuses a typed 0, so the two can't be
  // confused.
  std::uint32_t Heads = 0;
  bool Json = false;
};

void PrintText(const LostPartitions& LostPartitionList, std::ostream& out) {
  for (std::size_t i = 0; i < LostPartitionList.size(); ++i) {
    const PartitionRecord& p = LostPartitionList[i];
    const LostDriveInfo info = DescribeLostPartition(i, p);
    out << info.Letter << "  " << info.FileSystemText << "  " << info.SizeText << "  serial "
        << info.SerialText << "  start " << p.StartSector << "  total " << p.TotalSectors
        << "  backup " << p.BackupBootSector << '\n';
  }
}

void PrintJson(const LostPartitions& LostPartitionList, std::ostream& out) {
  for (std::size_t i = 0; i < LostPartitionList.size(); ++i) {
    const PartitionRecord& p = LostPartitionList[i];
    const LostDriveInfo info = DescribeLostPartition(i, p);
    out << "{\"index\": " << i << ", \"fileSystem\": \"" << info.FileSystemText
        << "\", \"startSector\": " << p.StartSector << ", \"totalSectors\": " << p.TotalSectors
        << ", \"backupBootSector\": " << p.BackupBootSector << ", \"serial\": \"" << info.SerialText
        << "\"}\n";
  }
}

int RunPartitions(const PartitionsOptions& options) {
  TerminalPage page;
  Recovery recovery;
  const int status = SearchDisk(recovery, options.Disk, options.Map, options.Heads, page);
  // An interrupted search goes on to the printing, so the volumes found before the stop still come
  // out. Any other failure returns before anything is written to stdout.
  if (status != kExitOk && status != kExitInterrupted) return status;
  if (options.Json) {
    PrintJson(recovery.LostPartitionList, std::cout);
  } else {
    PrintText(recovery.LostPartitionList, std::cout);
  }
  // Pushes the records out before the count goes to stderr, which keeps the order right when both
  // streams share a terminal.
  std::cout.flush();
  std::cerr << "Found " << recovery.LostPartitionList.size() << " logical drive(s)"
            << (status == kExitInterrupted ? " before the search was stopped" : "") << ".\n";
  return status;
}

}  // namespace

void AddPartitionsCommand(CLI::App& app, int& exitCode) {
  // CLI11 keeps references to these fields and writes to them while parsing, after this function
  // has returned. The callback's copy of the shared pointer keeps them alive until then;
  // `exitCode` is held by reference and must outlive the parse as well.
  auto options = std::make_shared<PartitionsOptions>();
  CLI::App* command = app.add_subcommand(
      "partitions", "Sweep a whole disk for lost FAT12, FAT16, FAT32, exFAT and NTFS volumes");
  command->add_option("DISK", options->Disk, "Whole-disk block device or disk image")->required();
  command->add_option("--heads", options->Heads, "Heads per cylinder (default: the disk's, or 255)")
      ->check(CLI::Range(1u, 255u));
  command->add_flag("--json", options->Json, "One JSON object per found volume (JSON Lines)");
  AddMapOption(*command, options->Map);
  command->callback([options, &exitCode] { exitCode = RunPartitions(*options); });
}

}  // namespace velmora::cli
