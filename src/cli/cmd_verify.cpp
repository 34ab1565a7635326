// verify: an E01's stored MD5 and SHA1 against its data, read whole through libewf, which checks
// every chunk's checksum on the way.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/source_session.h"
#include "cli/terminal_page.h"
#include "images/image_source.h"
#include "presentation/size_text.h"

namespace velmora::cli {

namespace {

struct VerifyOptions {
  std::string Source;
};

// Prints one hash's verdict; true when it matches (or there is none to compare).
bool Compare(const char* name, const std::string& stored, const std::string& computed) {
  // A missing hash counts as "no mismatch", so true alone does not prove a match. RunVerify
  // therefore checks separately whether any hash was stored.
  if (stored.empty()) {
    std::cout << name << " computed " << computed << " (no stored " << name << ")\n";
    return true;
  }
  // The text is compared exactly, so both sides must write their hex digits in the same letter
  // case.
  const bool match = stored == computed;
  std::cout << name << " stored   " << stored << "\n"
            << name << " computed " << computed << (match ? "  match" : "  MISMATCH") << "\n";
  return match;
}

// Verdicts go to stdout, progress and refusals to stderr. kExitOk needs at least one stored hash,
// no mismatch and no checksum error; a finished check that falls short of that gives
// kExitNotVerified.
int RunVerify(const VerifyOptions& options) {
  const OpenedImage image = OpenImage(options.Source);
  if (!image.Ok()) {
    std::cerr << image.FailureText() << "\n" << options.Source << "\n";
    return kExitFailure;
  }
  if (image.Format != ImageFormat::Ewf) {
    std::cerr << options.Source << ": " << ImageFormatName(image.Format)
              << " image, not an E01: it holds no hashes to verify.\n";
    return kExitFailure;
  }
  // The page only carries Ctrl+C, which clears its WorkerActive.
  TerminalPage page;
  // Must be 1 before VerifyEwf starts, because the callback returns this flag as its "go on"
  // answer.
  page.WorkerActive = 1;
  const bool tty = ::isatty(STDERR_FILENO) == 1;
  // Starts below any real percentage, so that 0% is drawn too.
  int shown = -1;
  const auto result = VerifyEwf(image, [&](std::uint64_t done, std::uint64_t total) {
    if (tty && total != 0) {
      // Integer division rounds down: 1500 of 4000 bytes gives 37. The line is redrawn only when
      // this number changes, and the test for a zero total above prevents a division by zero.
      const int percent = static_cast<int>(done * 100 / total);
      if (percent != shown) {
        shown = percent;
        std::cerr << "\rVerifying " << percent << "% of " << FormatSize(total) << std::flush;
      }
    }
    return page.WorkerActive.load() != 0;
  });
  if (tty) std::cerr << "\n";
  // Hashes of a partly read image would differ from the stored ones for no fault of the data, so
  // an unfinished run ends before any comparison.
  if (!result || !result->Complete) {
    std::cerr << "Verification stopped; nothing was judged.\n";
    return kExitInterrupted;
  }
  if (result->StoredMd5.empty() && result->StoredSha1.empty()) {
    std::cerr << options.Source << " holds no stored MD5 or SHA1 to verify against.\n";
  }
  // The space in the name pads it to the width of "SHA1", so the printed lines align.
  bool good = Compare("MD5 ", result->StoredMd5, result->ComputedMd5);
  // Compare stands on the left of && so that it runs and prints the SHA1 lines even after an MD5
  // mismatch.
  good = Compare("SHA1", result->StoredSha1, result->ComputedSha1) && good;
  // Each entry is a first sector and a count, printed as an inclusive range: first 100 with count
  // 8 gives "sectors 100 to 107".
  for (const auto& [first, count] : result->ErrorSectors) {
    std::cout << "checksum error: sectors " << first << " to " << first + count - 1 << "\n";
  }
  // Checksum errors fail the image even when the hashes agree or none is stored.
  if (result->ChecksumErrors != 0) good = false;
  const bool anyHash = !result->StoredMd5.empty() || !result->StoredSha1.empty();
  if (good && anyHash) {
    std::cout << "Verified: the data matches the stored hashes.\n";
    return kExitOk;
  }
  if (good) {
    std::cout << "Every chunk passed its checksum, but there is no stored hash to compare.\n";
    return kExitNotVerified;
  }
  // The count in brackets appears only for checksum errors; without it, the failure comes from a
  // hash mismatch alone.
  std::cout << "FAILED: the data does not match what the acquisition stored"
            << (result->ChecksumErrors != 0
                    ? " (" + std::to_string(result->ChecksumErrors) + " checksum error(s))"
                    : std::string())
            << ".\n";
  return kExitNotVerified;
}

}  // namespace

void AddVerifyCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<VerifyOptions>();
  CLI::App* command =
      app.add_subcommand("verify", "Compare an E01 image's stored MD5 and SHA1 with its data");
  command->add_option("IMAGE", options->Source, "The E01 image (its first segment file)")
      ->required();
  command->callback([options, &exitCode] { exitCode = RunVerify(*options); });
}

}  // namespace velmora::cli
