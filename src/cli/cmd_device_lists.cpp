// `drives` and `disks`: the system's logical drives and whole disks, as text or JSON Lines.
#include <iostream>
#include <memory>
#include <vector>

#include "cli/commands.h"
#include "cli/item_path.h"
#include "cli/json_text.h"
#include "cli/source_session.h"
#include "platform/disk_list.h"
#include "platform/drive_list.h"

namespace velmora::cli {

namespace {

// Writes one drive as a line for people. Paths pass through TerminalText because they can hold
// characters the terminal would act on.
void PrintDriveText(std::ostream& out, const DriveInfo& drive) {
  out << drive.Letter << "  "
      << (drive.FileSystemText.empty() ? "unrecognised" : drive.FileSystemText) << "  "
      << drive.SizeText << "  serial " << drive.SerialText << "  free " << drive.FreeSpaceText
      << "  " << MediaTypeText(drive.MediaType) << "  " << TerminalText(drive.DevicePath);
  // Mount points are often named after the volume's label.
  if (!drive.MountPoint.empty()) out << "  on " << TerminalText(drive.MountPoint);
  out << '\n';
}

// Writes one drive as a JSON object on a line of its own. JsonQuote supplies the quotes around
// each text, numbers stand bare, and a drive that is not mounted gets null instead of an empty
// string.
void PrintDriveJson(std::ostream& out, const DriveInfo& drive) {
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

// The short form of a disk; the model and the size in bytes appear only in the JSON form.
void PrintDiskText(std::ostream& out, const PhysicalDiskInfo& disk) {
  out << TerminalText(disk.DisplayName) << " [" << TerminalText(disk.Label) << " ]  "
      << TerminalText(disk.DevicePath) << "  " << disk.TotalSectors << " sectors  " << disk.Heads
      << " heads  " << (disk.Removable ? "removable" : "fixed") << '\n';
}

// The flag is spelled out as true or false, since a stream would print a bool as 1 or 0, which
// JSON reads as a number.
void PrintDiskJson(std::ostream& out, const PhysicalDiskInfo& disk) {
  out << "{\"displayName\": " << JsonQuote(disk.DisplayName)
      << ", \"label\": " << JsonQuote(disk.Label) << ", \"model\": " << JsonQuote(disk.Model)
      << ", \"devicePath\": " << JsonQuote(disk.DevicePath) << ", \"sizeBytes\": " << disk.SizeBytes
      << ", \"totalSectors\": " << disk.TotalSectors << ", \"heads\": " << disk.Heads
      << ", \"removable\": " << (disk.Removable ? "true" : "false") << "}\n";
}

// How one listing command lists its entries.
template <typename Entry>
struct DeviceListing {
  const char* Name;
  const char* Description;
  const char* JsonDescription;
  const char* EmptyMessage;  // said on standard error when nothing is listed as text
  std::vector<Entry> (*List)();
  void (*PrintText)(std::ostream&, const Entry&);
  void (*PrintJson)(std::ostream&, const Entry&);
};

// Lists, prints and reports for either kind of device. An empty list is no failure: as text it
// gives a message, as JSON no lines at all, and the exit code is kExitOk in both cases.
template <typename Entry>
int RunListing(const DeviceListing<Entry>& listing, bool json) {
  const std::vector<Entry> entries = listing.List();
  for (const Entry& entry : entries)
    (json ? listing.PrintJson : listing.PrintText)(std::cout, entry);
  // Flushing first brings out write errors still hidden by buffering, such as a full disk behind a
  // redirect, so that the stream's state below can be trusted for the exit code.
  std::cout.flush();
  if (entries.empty() && !json) std::cerr << listing.EmptyMessage << '\n';
  return std::cout ? kExitOk : kExitFailure;
}

// The callback runs after this function has returned. It therefore shares ownership of the flag
// and copies `listing`, which the callers pass as a temporary; the texts it points to are literals
// and last as long as the program.
template <typename Entry>
void AddListingCommand(CLI::App& app, int& exitCode, const DeviceListing<Entry>& listing) {
  auto json = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand(listing.Name, listing.Description);
  command->add_flag("--json", *json, listing.JsonDescription);
  command->callback([json, &exitCode, listing] { exitCode = RunListing(listing, *json); });
}

// List holds a plain function pointer, so it needs functions with exactly this form: no parameters
// and a vector returned by value.
std::vector<DriveInfo> ListDrives() { return ListLogicalDrives(); }
std::vector<PhysicalDiskInfo> ListDisks() { return ListPhysicalDisks(); }

}  // namespace

void AddDrivesCommand(CLI::App& app, int& exitCode) {
  // The entry type is named because it cannot be deduced from a braced list. The values must
  // follow the order of DeviceListing's fields.
  AddListingCommand<DriveInfo>(
      app, exitCode,
      {"drives", "List the logical drives a recovery can start from (FAT, NTFS, unrecognised)",
       "One JSON object per drive (JSON Lines)", "No FAT, NTFS or unrecognised volume found.",
       ListDrives, PrintDriveText, PrintDriveJson});
}

void AddDisksCommand(CLI::App& app, int& exitCode) {
  AddListingCommand<PhysicalDiskInfo>(
      app, exitCode,
      {"disks", "List the whole disks a lost-partition search can sweep (for partitions DISK)",
       "One JSON object per disk (JSON Lines)", "No disk with a medium found.", ListDisks,
       PrintDiskText, PrintDiskJson});
}

}  // namespace velmora::cli
