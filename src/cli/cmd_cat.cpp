/*
 * Scans a source, finds one file by its path and copies its content to standard output. The path
 * is parsed into parts, the tree is searched for them, and the first file that fits is copied
 * through a sink that watches for Ctrl+C. This code's own messages go to standard error, which
 * keeps them out of the copied bytes. The exit code separates a full copy, one with gaps, a
 * failure and an interrupt.
 */
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/item_path.h"
#include "cli/source_session.h"
#include "output/item_content.h"
#include "platform/output_file.h"
#include "presentation/string_table.h"

namespace velmora::cli {

namespace {

struct CatOptions {
  SourceOptions Source;
  std::string Path;
  std::optional<unsigned> Stream;
};

// Standard output that also ends the copy when the user presses Ctrl+C.
class InterruptibleOutput final : public OutputSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (WasInterrupted()) return false;
    return out_.Write(bytes);
  }
  // A hole is checked for an interrupt like a write, so a long run of holes can be stopped too.
  bool Hole(std::uint64_t count) override { return !WasInterrupted() && out_.Hole(count); }
  int LastError() const { return out_.LastError(); }

 private:
  OutputFile out_{STDOUT_FILENO, false};
};

int RunCat(const CatOptions& options) {
  TerminalPage page;
  page.SetQuietInformation(true);
  Recovery recovery;
  const int status = OpenAndScan(recovery, options.Source, page);
  if (status != kExitOk) return status;

  const auto parts = ParseItemPath(options.Path);
  if (!parts) {
    std::cerr << TerminalText(options.Path) << ": " << kPathEscapesHelp << ".\n";
    return kExitUsage;
  }
  // Messages show the escaped form, so control characters in a name do not act on the terminal.
  const std::string shown = EscapedPath(*parts);
  const RecoveredItem* file = nullptr;
  bool sawFolder = false;
  PathMatch match = VolumeNameMatch(recovery.VolumeContext.Partition.FileSystem, false);
  match.Streams = options.Stream.has_value();  // --stream N picks among the file's streams
  // The first fitting file wins. Folders are passed over but remembered, which lets the failure
  // below say that the path leads to a folder.
  for (const RecoveredItem* item : FindItems(recovery.Tree, *parts, match)) {
    if (item->IsFolder()) {
      sawFolder = true;
      continue;
    }
    if (options.Stream && item->DataAttributeId != *options.Stream) continue;
    file = item;
    break;
  }
  if (!file) {
    if (sawFolder && !options.Stream) {
      std::cerr << shown << ": is a folder, not a file.\n";
    } else if (options.Stream) {
      std::cerr << shown << ": no file with stream id " << *options.Stream
                << " at this path (see the streamId column of list --json).\n";
    } else {
      std::cerr << shown << ": no such item (paths are as list prints them).\n";
    }
    return kExitFailure;
  }

  InterruptibleOutput out;
  ContentGaps gaps;
  const bool ok = CopyItemContent(recovery.VolumeContext, *file, out, &gaps);
  // Tested before `ok`, since an interrupt makes the sink return false and would otherwise be
  // reported as a read failure.
  if (WasInterrupted()) return kExitInterrupted;
  if (!ok) {
    // An error kept by the sink means the output failed; without one, the failure lay in reading
    // the item.
    if (out.LastError() != 0) {
      std::cerr << LoadString(244) << ": " << std::strerror(out.LastError()) << "\n";
    } else {
      std::cerr << shown << ": the item's records could not be read.\n";
    }
    return kExitFailure;
  }
  if (!gaps.Empty()) {
    std::cerr << "Warning: " << shown << " is incomplete: " << gaps.Describe()
              << " could not be read and are zeros.\n";
    return kExitIncomplete;
  }
  return kExitOk;
}

}  // namespace

void AddCatCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<CatOptions>();
  CLI::App* cat = app.add_subcommand("cat", "Write the content of one item to standard output");
  AddSourceOptions(*cat, options->Source, "Look among live entries too");
  AddCarveOption(*cat, options->Source);
  cat->add_option("PATH", options->Path, "The item's path, as list prints it (required)");
  // With --from-scan the one word given is the path: SOURCE is then where the source lies now.
  cat->parse_complete_callback([options] {
    // For "cat --from-scan FILE docs/a.txt" the parser puts "docs/a.txt" into SOURCE, so it is
    // moved to Path and SOURCE is emptied before RequireSource looks at it.
    if (options->Path.empty() && !options->Source.FromScan.empty()) {
      options->Path = std::move(options->Source.Source);
      options->Source.Source.clear();
    }
    RequireSource(options->Source);
    // PATH is checked here because marking it required would make the parser reject that one-word
    // form before the move.
    if (options->Path.empty()) throw CLI::RequiredError("PATH");
  });
  cat->add_option("--stream", options->Stream,
                  "Of several streams with this path, the one with this streamId");
  cat->callback([options, &exitCode] { exitCode = RunCat(*options); });
}

}  // namespace velmora::cli
