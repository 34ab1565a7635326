/*
 * Prints the disks returned by ListPhysicalDisks, one line for each, as readable text or as JSON.
 * The callback set up by AddDisksCommand passes the --json flag to RunDisks, which picks the print
 * function and whose result becomes the exit code.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/source_session.h"
#include "platform/disk_list.h"

namespace velmora::cli {

namespace {

void PrintText(std::ostream& out, const PhysicalDiskInfo& disk) {
  out << disk.DisplayName << " [" << disk.Label << " ]  " << disk.DevicePath << "  "
      << disk.TotalSectors << " sectors  " << disk.Heads << " heads  "
      << (disk.Removable ? "removable" : "fixed") << '\n';
}

// JsonQuote supplies the surrounding quotes as well as the escaping, so strings are inserted bare
// here, like the numbers.
void PrintJson(std::ostream& out, const PhysicalDiskInfo& disk) {
  out << "{\"displayName\": " << JsonQuote(disk.DisplayName)
      << ", \"label\": " << JsonQuote(disk.Label) << ", \"model\": " << JsonQuote(disk.Model)
      << ", \"devicePath\": " << JsonQuote(disk.DevicePath) << ", \"sizeBytes\": " << disk.SizeBytes
      << ", \"totalSectors\": " << disk.TotalSectors << ", \"heads\": " << disk.Heads
      << ", \"removable\": " << (disk.Removable ? "true" : "false") << "}\n";
}

int RunDisks(bool json) {
  const std::vector<PhysicalDiskInfo> disks = ListPhysicalDisks();
  for (const PhysicalDiskInfo& disk : disks) {
    if (json) {
      PrintJson(std::cout, disk);
    } else {
      PrintText(std::cout, disk);
    }
  }
  // Flushing first makes a late write error, such as a full disk, show in the stream state that
  // decides the exit code.
  std::cout.flush();
  // An empty list is still a success; with --json it is simply no lines.
  if (disks.empty() && !json) std::cerr << "No disk with a medium found.\n";
  return std::cout ? kExitOk : kExitFailure;
}

}  // namespace

void AddDisksCommand(CLI::App& app, int& exitCode) {
  auto json = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand(
      "disks", "List the whole disks a lost-partition search can sweep (for partitions DISK)");
  command->add_flag("--json", *json, "One JSON object per disk (JSON Lines)");
  command->callback([json, &exitCode] { exitCode = RunDisks(*json); });
}

}  // namespace velmora::cli
