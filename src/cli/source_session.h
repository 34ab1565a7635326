// Opening a source, preparing its volume and scanning it: the road every reading command takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/terminal_page.h"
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

// Adds what every reading command takes: SOURCE, --all (described by `allHelp`), and the
// lost-partition options.
void AddSourceOptions(CLI::App& command, SourceOptions& options, const std::string& allHelp);

// With a Partition: sweeps the disk, prepares that found volume and scans all its entries.
// Otherwise opens the source read-only; on a disk with a partition table prepares volume Volume
// (or the only one) and scans it, else primes the partition record as for a logical drive,
// prepares the volume and runs the scan job. Returns kExitOk with the tree in RootItem, or an exit
// code after telling the user why.
int OpenAndScan(Recovery& recovery, const SourceOptions& options, TerminalPage& page);

}  // namespace velmora::cli
