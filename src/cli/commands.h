// The command line's subcommands; each file adds one to the application.
#pragma once

#include <CLI/CLI.hpp>

namespace velmora::cli {

// Each adds its subcommand; the command's exit code is stored in `exitCode` when it runs.
void AddListCommand(CLI::App& app, int& exitCode);
void AddCatCommand(CLI::App& app, int& exitCode);
void AddRecoverCommand(CLI::App& app, int& exitCode);
void AddCarveCommand(CLI::App& app, int& exitCode);
void AddBurnCommand(CLI::App& app, int& exitCode);
void AddPartitionsCommand(CLI::App& app, int& exitCode);
void AddDrivesCommand(CLI::App& app, int& exitCode);
void AddDisksCommand(CLI::App& app, int& exitCode);
void AddVolumesCommand(CLI::App& app, int& exitCode);
void AddVerifyCommand(CLI::App& app, int& exitCode);

}  // namespace velmora::cli
