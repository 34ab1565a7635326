// velmora-undelete-cli: the recovery engine for scripts and machines without a display.
#include <exception>
#include <iostream>

#include "cli/commands.h"
#include "cli/source_session.h"
#include "cli/terminal_page.h"

int main(int argc, char** argv) {
  using namespace velmora::cli;
  CLI::App app{"Velmora Undelete " VELMORA_VERSION
               ": recover deleted files from FAT12, FAT16, FAT32, exFAT and NTFS volumes.\n"
               "Sources are opened read-only.",
               "velmora-undelete-cli"};
  app.set_version_flag("--version", "velmora-undelete-cli " VELMORA_VERSION,
                       "Print the program's version and exit");
  app.require_subcommand(1);
  int exitCode = kExitOk;
  AddListCommand(app, exitCode);
  AddCatCommand(app, exitCode);
  AddRecoverCommand(app, exitCode);
  AddCarveCommand(app, exitCode);
  AddBurnCommand(app, exitCode);
  AddVolumesCommand(app, exitCode);
  AddVerifyCommand(app, exitCode);
  AddPartitionsCommand(app, exitCode);
  AddDrivesCommand(app, exitCode);
  AddDisksCommand(app, exitCode);
  InstallInterruptHandler();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return kExitOk;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << '\n';
    return kExitOk;
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    std::cerr << e.what() << "\n\n" << app.help();
    return kExitUsage;
  } catch (const std::exception& e) {
    // Out of memory or a library failure: say so rather than abort without a word.
    std::cerr << "velmora-undelete-cli: " << e.what() << "\n";
    return kExitFailure;
  }
  // Commands say "interrupted"; the shell's convention tells which signal it was.
  return exitCode == kExitInterrupted ? InterruptedExitCode() : exitCode;
}
