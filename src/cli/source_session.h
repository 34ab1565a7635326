// Opening a source, preparing its volume and scanning it: the road every reading command takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cli/terminal_page.h"
#include "images/image_source.h"
#include "platform/device.h"
#include "platform/source_probe.h"
#include "saved_scan/scan_file.h"
#include "scan/recovery.h"

namespace CLI {
class App;
}

namespace velmora::cli {

struct SourceOptions {
  std::string Source;  // block device or image file
  bool All = false;    // every entry, live or deleted, instead of deleted ones only
  std::optional<std::uint32_t> Volume;   // the volume in partition N of Source's table
  std::optional<std::size_t> Partition;  // a lost volume found by sweeping the disk Source
  std::uint32_t Heads = 0;               // heads per cylinder for that sweep; 0: the disk's
  std::string Map;  // GNU ddrescue map file of Source: what it does not mark rescued is unreadable
  // Also search the free space for files by their content; a source with no volume we know is
  // then searched whole.
  bool Carve = false;
  // A saved scan to read the tree from instead of scanning; Source is then where its source
  // lies now, when not where it was scanned.
  std::string FromScan;
  // Whether the command reads content: without its source a saved scan can only be listed.
  bool NeedsContent = true;
};

// Exit codes shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// Done, but some content could not be read and was delivered as zeros.
inline constexpr int kExitIncomplete = 3;
// verify: the image's data does not match its stored hashes, a chunk failed its checksum, or
// there was no stored hash to compare with.
inline constexpr int kExitNotVerified = 4;
inline constexpr int kExitInterrupted = 130;

// Adds what every reading command takes: SOURCE, --all (described by `allHelp`), --map,
// --from-scan, and the lost-partition options. SOURCE is required unless --from-scan is given.
void AddSourceOptions(CLI::App& command, SourceOptions& options, const std::string& allHelp);
// Adds --carve, stored in options.Carve.
void AddCarveOption(CLI::App& command, SourceOptions& options);
// Throws CLI11's "SOURCE is required" when neither SOURCE nor --from-scan was given; a command
// that sets its own parse_complete_callback calls it from there.
void RequireSource(const SourceOptions& options);
// Adds --map FILE, stored in `map`.
void AddMapOption(CLI::App& command, std::string& map);

// `source` opened read-only and, with a `map`, read through it (the map's note then goes to
// standard error). Null after telling the user why not. `info`, `partition` and `heads` get what
// the system says of the source itself, when given; `container` its image format and an E01's
// stored hashes (its Source stays empty).
std::unique_ptr<Device> OpenReadSource(const std::string& source, const std::string& map,
                                       TerminalPage& page, SourceInfo* info = nullptr,
                                       bool* partition = nullptr, std::uint32_t* heads = nullptr,
                                       OpenedImage* container = nullptr);

// With a Partition: sweeps the disk, prepares that found volume and scans all its entries.
// Otherwise opens the source read-only; on a disk with a partition table prepares volume Volume
// (or the only one) and scans it, else primes the partition record as for a logical drive,
// prepares the volume and runs the scan job. Returns kExitOk with the tree in RootItem, or an exit
// code after telling the user why.
// With FromScan the tree is read from that saved scan instead and its source reopened (at Source
// when given); a source that is absent or another one fails a command that NeedsContent, and is
// only noted on standard error otherwise. `saved`, when given, receives what the scan was (read
// from the file, or described from the source just scanned), ready to be saved.
int OpenAndScan(Recovery& recovery, const SourceOptions& options, TerminalPage& page,
                SavedScanInfo* saved = nullptr);

// Saves the scan in `recovery` (described by `saved`) to `path` for --from-scan, unless `status`
// says it was stopped; tells on standard error what was done. kExitOk, or kExitFailure after
// telling why not.
int SaveScanFile(const std::string& path, const Recovery& recovery, SavedScanInfo saved, int status,
                 TerminalPage& page);

// The file or device the recovery's tree was read from: where a reopened saved scan found it.
std::string OpenedSourcePath(const Recovery& recovery, const SourceOptions& options);

}  // namespace velmora::cli
