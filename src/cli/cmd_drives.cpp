/*
 * Prints the logical drives returned by ListLogicalDrives, one line for each, as text or as JSON.
 * RunDrives chooses the format from the --json flag, and its result reaches the caller through the
 * exit code that AddDrivesCommand holds by reference.
 */
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/source_session.h"
#include "platform/drive_list.h"

namespace velmora::cli {

namespace {

// An empty file system text is shown as "unrecognised", and the mount point comes last because it
// is left out for a drive that is not mounted.
void PrintText(std::ostream& out, const DriveInfo& drive) {
  out << drive.Letter << "  "
      << (drive.FileSystemText.empty() ? "unrecognised" : drive.FileSystemText) << "  "
      << drive.SizeText << "  serial " << drive.SerialText << "  free " << drive.FreeSpaceText
      << "  " << MediaTypeText(drive.MediaType) << "  " << drive.DevicePath;
  if (!drive.MountPoint.empty()) out << "  on " << drive.MountPoint;
  out << '\n';
}

// Keeps the raw values that the text form replaces with words: an empty file system stays an empty
// string and the media type stays a number. A drive without a mount point gets a bare null, not a
// quoted string.
void PrintJson(std::ostream& out, const DriveInfo& drive) {
  out << "{\"letter\": " << JsonQuote(drive.Letter)
      << ", \"fileSystemText\": " << JsonQuote(drive.FileSystemText)
      << ", \"serialText\": " << JsonQuote(drive.SerialText)
      << ", \"sizeText\": " << JsonQuote(drive.SizeText)
      << ", \"freeSpaceText\": " << JsonQuote(drive.FreeSpaceText)
      << ", \"mediaType\": " << drive.MediaType
      << ", \"devicePath\": " << JsonQuote(drive.DevicePath)
      << ", \"mountPoint\": " << (drive.MountPoint.empty() ? "null" : JsonQuote(drive.MountPoint))
      << ", \"sizeBytes\": " << drive.SizeBytes << "}\n";
}

int RunDrives(bool json) {
  const std::vector<DriveInfo> drives = ListLogicalDrives();
  for (const DriveInfo& drive : drives) {
    if (json) {
      PrintJson(std::cout, drive);
    } else {
      PrintText(std::cout, drive);
    }
  }
  // The stream is flushed before it is tested below, so output lost at the last moment still turns
  // into kExitFailure.
  std::cout.flush();
  if (drives.empty() && !json) std::cerr << "No FAT, NTFS or unrecognised volume found.\n";
  return std::cout ? kExitOk : kExitFailure;
}

}  // namespace

void AddDrivesCommand(CLI::App& app, int& exitCode) {
  auto json = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand(
      "drives", "List the logical drives a recovery can start from (FAT, NTFS, unrecognised)");
  command->add_flag("--json", *json, "One JSON object per drive (JSON Lines)");
  command->callback([json, &exitCode] { exitCode = RunDrives(*json); });
}

}  // namespace velmora::cli
