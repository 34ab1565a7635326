// Sweeping a disk for lost volumes from the command line, and opening one of them as the volume.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "cli/source_session.h"
#include "cli/terminal_page.h"

namespace velmora::cli {

// Adds --partition N and --heads H to a command that reads a source.
void AddLostPartitionOptions(CLI::App& command, SourceOptions& options);

// Opens `disk` read-only (through its rescue map `map`, when one is given) and sweeps it with
// `heads` (0: what the disk reports), showing progress on `page`. kExitOk with LostPartitionList
// filled, kExitInterrupted with what was found before the stop, or kExitFailure when the disk or
// the map cannot be opened.
int SearchDisk(Recovery& recovery, const std::string& disk, const std::string& map,
               std::uint32_t heads, TerminalPage& page);

// Sweeps options.Source, copies found volume options.Partition over the partition record and
// prepares it. kExitOk when the volume is ready to scan; otherwise an exit code after telling
// the user why.
int OpenLostPartition(Recovery& recovery, const SourceOptions& options, TerminalPage& page);

}  // namespace velmora::cli
