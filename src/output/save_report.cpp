/*
 * Renders the records of a save as CSV and writes them to a file kept apart from the saved items.
 * WriteSaveReport settles the path, refuses one it finds inside the destination, then opens,
 * writes, syncs and closes the file. SaveReportText builds all the text in memory beforehand from
 * run.Report and run.LastSaveResult, so both must be final by then. Every refusal shows a message
 * on the page and leaves run.ReportFile empty.
 */
#include "output/save_report.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/save_run.h"
#include "presentation/table_text.h"
#include "volume/file_time.h"
#include "volume/item_filter.h"
#include "worker/worker_page.h"

namespace velmora {

namespace {

std::string Hex(const std::array<std::uint8_t, 32>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (const std::uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

std::string_view OutcomeKeyword(SavedOutcome outcome) {
  switch (outcome) {
    case SavedOutcome::Saved:
      return "saved";
    case SavedOutcome::Removed:
      return "removed after a write failed";
    case SavedOutcome::Stopped:
      // Stopped shares the final return with any value outside the enum, so the function always
      // yields text.
      break;
  }
  return "removed when the save was stopped";
}

// Whether `path` names something inside the folder `root` (both absolute or both relative as
// given; the folder's own real path is compared too, so a link into it is caught).
bool InsideFolder(const std::string& path, const std::string& root) {
  // An empty root would match every absolute path in the prefix test below.
  if (root.empty()) return false;
  const auto under = [](std::string a, std::string b) {
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    // The slash after the prefix keeps siblings apart: "/d/Undelete1-report.csv" is not under
    // "/d/Undelete1", because '-' follows the prefix.
    return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/';
  };
  if (under(path, root)) return true;
  // realpath fails on a missing file and the report may not exist yet, so its folder is resolved
  // instead. Keeping the slash turns "/r.csv" into "/" rather than an empty name.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  char realFolder[PATH_MAX];
  char realRoot[PATH_MAX];
  if (!::realpath(folder.c_str(), realFolder) || !::realpath(root.c_str(), realRoot)) return false;
  // With a slash on both sides the root itself matches, but "/d/Undelete10" does not match
  // "/d/Undelete1".
  const std::string inFolder = std::string(realFolder) + "/";
  return inFolder.compare(0, std::strlen(realRoot) + 1, std::string(realRoot) + "/") == 0;
}

// Returns 0 or the errno of the failure. A write may take only part of the text, so the loop
// resumes at done.
int WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

std::string CsvField(std::string_view text) {
  std::string field;
  // Spreadsheets can evaluate a field that starts with one of these; the apostrophe makes it plain
  // text. For example, =a"b becomes "'=a""b".
  const bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' ||
                                         text[0] == '@' || text[0] == '\t' || text[0] == '\r');
  const bool quoted = formula || text.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quoted) field.push_back('"');
  if (formula) field.push_back('\'');
  for (const char c : text) {
    if (c == '"') field.push_back('"');
    field.push_back(c);
  }
  if (quoted) field.push_back('"');
  return field;
}

std::string SaveReportText(const SaveRun& run) {
  std::string text =
      "Path in the tree,Saved as,Size,Modified,Condition,Content check,SHA-256,Read completely,"
      "Result\r\n";
  std::uint64_t saved = 0;
  std::uint64_t bytes = 0;
  std::uint64_t incomplete = 0;
  std::uint64_t removed = 0;
  char time[kIsoTimeTextLength];
  for (const SavedFileRecord& record : run.Report) {
    const bool kept = record.Outcome == SavedOutcome::Saved;
    text += CsvField(record.TreePath);
    text += ',';
    // A removed file leaves this column and the hash empty, but the commas stay so that later
    // columns keep their places.
    text += kept ? CsvField(record.SavedPath) : std::string();
    text += ',';
    text += std::to_string(record.Size);
    text += ',';
    text.append(time, IsoFileTimeTo(record.ModifiedTime, time));
    text += ',';
    text += ConditionKeyword(record.Condition);
    text += ',';
    text += CsvField(record.ContentCheck);
    text += ',';
    if (kept) text += Hex(record.Sha256);
    text += ',';
    text += record.ReadCompletely ? "yes" : "no";
    text += ',';
    text += OutcomeKeyword(record.Outcome);
    text += "\r\n";
    if (kept) {
      ++saved;
      bytes += record.Size;
      // Counts kept files only; an incomplete file that was removed appears just in the removed
      // total.
      incomplete += record.ReadCompletely ? 0 : 1;
    } else {
      ++removed;
    }
  }
  text += "\r\n";
  text += "Files saved," + std::to_string(saved) + "\r\n";
  text += "Bytes saved," + std::to_string(bytes) + "\r\n";
  text += "Files not read completely," + std::to_string(incomplete) + "\r\n";
  text += "Files removed," + std::to_string(removed) + "\r\n";
  text += std::string("Save completed,") + (run.LastSaveResult == 1 ? "yes" : "no") + "\r\n";
  return text;
}

std::string SaveReportPath(const SaveRun& run) {
  if (!run.Settings.ReportPath.empty()) return run.Settings.ReportPath;
  // Without its trailing slashes "/d/Undelete3/" gives "/d/Undelete3-report.csv", beside the
  // folder instead of in it.
  std::string root = run.DestinationPath;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root + "-report.csv";
}

bool WriteSaveReport(SaveRun& run, WorkerPage& page) {
  // Cleared first so that a refusal cannot leave the name of an earlier report.
  run.ReportFile.clear();
  const std::string path = SaveReportPath(run);
  const auto refuse = [&](const TableText& reason) {
    page.ShowMessage(TableText(1610, {path}) + "\n" + reason, TableText(148), MessageIcon::Error,
                     MessageButtons::Ok);
    return false;
  };
  if (InsideFolder(path, run.DestinationPath)) return refuse(TableText(1611));
  // The report named after the save root never replaces a file; one the user named does.
  const int flags =
      O_WRONLY | O_CREAT | O_CLOEXEC | (run.Settings.ReportPath.empty() ? O_EXCL : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return refuse(TableText(std::string(std::strerror(errno))));
  int error = WriteAll(fd, SaveReportText(run));
  // EINVAL means the target does not support syncing, as with a pipe, and is not a write failure.
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  // Closing happens even after an error, and the first error is the one reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    // A report cut short would pass for the whole truth.
    ::unlink(path.c_str());
    return refuse(TableText(std::string(std::strerror(error))));
  }
  run.ReportFile = path;
  return true;
}

}  // namespace velmora
