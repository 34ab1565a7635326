// volumes: the partition table of a whole-disk source and the volume in each partition.
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/source_session.h"
#include "images/disk_volumes.h"
#include "images/image_source.h"
#include "platform/device.h"
#include "presentation/size_text.h"
#include "volume/volume_context.h"

namespace velmora::cli {

namespace {

struct VolumesOptions {
  std::string Source;
  std::string Map;
  bool Json = false;
};

// There is no default case, so a compiler that checks switches can point out a newly added
// TableKind. TableKind::None leaves the switch and reaches the final return.
const char* TableName(TableKind kind) {
  switch (kind) {
    case TableKind::Mbr:
      return "mbr";
    case TableKind::Gpt:
      return "gpt";
    case TableKind::None:
      break;
  }
  return "none";
}

// Removes leading spaces only: "  12AB" becomes "12AB". Text that is empty or all spaces has no
// first character to cut at and comes back unchanged.
std::string Trimmed(const std::string& serial) {
  return serial.find_first_not_of(' ') == std::string::npos
             ? serial
             : serial.substr(serial.find_first_not_of(' '));
}

// An absent value becomes the bare JSON word null, not an empty string, so a reader can tell that
// no hash was stored.
std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonQuote(text); }

// Writes one partition as one line. The image's format and hashes describe the whole source, so in
// JSON they repeat in every object; the text form leaves them to RunVolumes, which reports them
// once on stderr.
void PrintVolume(const DiskVolume& volume, const OpenedImage& image, bool json, std::ostream& out) {
  const TableEntry& e = volume.Entry;
  // A partition without a recognised file system is still listed; only this flag tells it apart.
  const bool readable = volume.FileSystem != FS_NONE;
  if (json) {
    // Text values pass through JsonQuote, which adds the quotes itself. Sizes count 512-byte
    // sectors, so 2048 sectors are given as 1048576 bytes.
    out << "{\"number\": " << e.Number << ", \"fileSystem\": " << JsonQuote(volume.FileSystemText)
        << ", \"readable\": " << (readable ? "true" : "false")
        << ", \"startSector\": " << e.StartSector << ", \"totalSectors\": " << e.TotalSectors
        << ", \"size\": " << e.TotalSectors * 512
        << ", \"serial\": " << JsonQuote(Trimmed(volume.SerialText))
        << ", \"type\": " << JsonQuote(PartitionTypeName(e)) << ", \"name\": " << JsonQuote(e.Name)
        << ", \"clipped\": " << (e.Clipped ? "true" : "false")
        << ", \"imageFormat\": " << JsonQuote(ImageFormatName(image.Format))
        << ", \"storedMd5\": " << JsonOrNull(image.StoredMd5)
        << ", \"storedSha1\": " << JsonOrNull(image.StoredSha1) << "}\n";
    return;
  }
  out << e.Number << "  " << volume.FileSystemText << "  " << FormatSize(e.TotalSectors * 512)
      << "  serial " << Trimmed(volume.SerialText) << "  start " << e.StartSector << "  total "
      << e.TotalSectors << "  type " << PartitionTypeName(e);
  // The name and the cut mark appear only when they apply, so text lines vary in length, while the
  // JSON form has the same keys for each volume.
  if (!e.Name.empty()) out << "  name " << e.Name;
  if (e.Clipped) out << "  (cut at the end of the disk)";
  out << '\n';
}

// Volume lines go to stdout and the remarks about the image and its table to stderr, so --json
// output can be piped as it is.
int RunVolumes(const VolumesOptions& options) {
  TerminalPage page;
  OpenedImage image;
  // `image` is passed along to receive the format and the stored hashes that are printed later. A
  // null device ends the command before any output of its own.
  auto device =
      OpenReadSource(options.Source, options.Map, page, nullptr, nullptr, nullptr, &image);
  if (!device) return kExitFailure;
  PartitionTable table;
  const std::vector<DiskVolume> volumes = ListDiskVolumes(*device, &table);
  for (const DiskVolume& volume : volumes) PrintVolume(volume, image, options.Json, std::cout);
  std::cout.flush();
  // A raw image has no container to describe, so this remark is kept for the other formats. The
  // size shown is that of the opened device.
  if (image.Format != ImageFormat::Raw) {
    std::cerr << options.Source << ": " << ImageFormatName(image.Format) << " image of "
              << FormatSize(device->Size());
    if (!image.StoredMd5.empty()) std::cerr << "; stored MD5 " << image.StoredMd5;
    if (!image.StoredSha1.empty()) std::cerr << "; stored SHA1 " << image.StoredSha1;
    std::cerr << ".\n";
  }
  // Finding no partitions is not a failure: the message explains how the source is read, and the
  // exit code is still kExitOk.
  if (volumes.empty()) {
    std::cerr << options.Source << " holds no partition table: it is read as one volume.\n";
  } else {
    std::cerr << volumes.size() << " volume(s) in the " << TableName(table.Kind)
              << " partition table"
              << (table.FromBackup ? " (read from the backup GPT header)" : "") << ".\n";
  }
  return kExitOk;
}

}  // namespace

void AddVolumesCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<VolumesOptions>();
  CLI::App* command = app.add_subcommand(
      "volumes", "List the partitions of a whole-disk source and the volume in each");
  command->add_option("SOURCE", options->Source, "Whole-disk block device or disk image")
      ->required();
  command->add_flag("--json", options->Json, "One JSON object per volume (JSON Lines)");
  AddMapOption(*command, options->Map);
  command->callback([options, &exitCode] { exitCode = RunVolumes(*options); });
}

}  // namespace velmora::cli
