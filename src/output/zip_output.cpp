#include "output/zip_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "output/save_run.h"
#include "platform/string_table.h"

namespace velmora {

std::uint32_t ArchiveNumber = 0;
std::uint64_t ArchiveBytes = 0;
std::uint32_t ArchiveEntries = 0;

namespace {

// An archive that is dropped without a successful close is discarded: nothing half-written.
struct ZipDiscard {
  void operator()(zip_t* handle) const { zip_discard(handle); }
};

struct CurrentArchiveState {
  std::unique_ptr<zip_t, ZipDiscard> Handle;
  std::string Path;
  std::vector<std::string> Entries;  // entry names added so far
};
CurrentArchiveState CurrentArchive;
std::set<std::string> unarchived;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

void TellFailure(WorkerPage& page, const std::string& path, const std::string& reason) {
  page.ShowMessage(LoadString(186) + "\n" + path + ": " + reason, LoadString(148), MessageIcon::Error,
                   MessageButtons::Ok);
}

}  // namespace

bool FitsInArchive(std::uint64_t size) { return size <= ArchiveLimit; }

bool StartsNewArchive(std::uint64_t archiveBytes, std::uint32_t archiveEntries, std::uint64_t size) {
  return archiveBytes + size > ArchiveLimit || archiveEntries >= ArchiveEntryLimit;
}

bool IsStoredEntry(std::string_view entryName) {
  const auto slash = entryName.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension;
  for (const char c : name.substr(dot + 1)) extension.push_back(LowerAscii(c));
  static constexpr std::array<std::string_view, 8> kPacked = {"z",   "zip", "zoo", "arc",
                                                              "lzh", "arj", "gz",  "tgz"};
  for (const std::string_view packed : kPacked) {
    if (extension == packed) return true;
  }
  return false;
}

std::string ArchivePath(const std::string& saveRoot, std::uint32_t k) {
  return saveRoot + std::to_string(k) + ".zip";
}

std::uint32_t StartNextArchive(WorkerPage& page) {
  if (CurrentArchive.Handle && !CloseArchive()) {
    TellFailure(page, CurrentArchive.Path, "the archive could not be written");
    WorkerActive = 0;
    return 0;
  }
  ArchiveBytes = 0;
  ArchiveEntries = 0;
  std::string path;
  for (;;) {
    ++ArchiveNumber;
    path = ArchivePath(DestinationPath, ArchiveNumber);
    // Taking the name with O_EXCL first means an existing file is never replaced, and a
    // destination that takes no file is found now rather than when the archive is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (errno != EEXIST) {
      TellFailure(page, path, std::strerror(errno));
      WorkerActive = 0;
      return 0;
    }
  }
  int error = 0;
  zip_t* handle = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!handle) {
    zip_error_t zipError;
    zip_error_init_with_code(&zipError, error);
    TellFailure(page, path, zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    ::unlink(path.c_str());
    WorkerActive = 0;
    return 0;
  }
  CurrentArchive.Handle.reset(handle);
  CurrentArchive.Path = path;
  CurrentArchive.Entries.clear();
  const std::string saveRoot = DestinationPath;
  DestinationPath = path;
  page.SendMessage(WM_DESTINATION_CHANGED, 0, 0);
  DestinationPath = saveRoot;
  return 1;
}

bool AddFileToArchive(WorkerPage& page, std::uint64_t size, const std::string& fullPath,
                      const std::string& entryName) {
  if (!CurrentArchive.Handle || StartsNewArchive(ArchiveBytes, ArchiveEntries, size)) {
    if (StartNextArchive(page) == 0) {
      unarchived.insert(entryName);
      return false;
    }
  }
  ArchiveBytes += size;
  ++ArchiveEntries;
  zip_source_t* source = zip_source_file(CurrentArchive.Handle.get(), fullPath.c_str(), 0, -1);
  const zip_int64_t index =
      source ? zip_file_add(CurrentArchive.Handle.get(), entryName.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0) {
    TellFailure(page, CurrentArchive.Path, zip_strerror(CurrentArchive.Handle.get()));
    if (source) zip_source_free(source);
    unarchived.insert(entryName);
    WorkerActive = 0;
    return false;
  }
  zip_set_file_compression(CurrentArchive.Handle.get(), static_cast<zip_uint64_t>(index),
                           IsStoredEntry(entryName) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  CurrentArchive.Entries.push_back(entryName);
  return true;
}

bool CloseArchive() {
  if (!CurrentArchive.Handle) return true;
  // zip_close frees the handle only when it succeeds; otherwise the deleter discards it.
  const bool written = zip_close(CurrentArchive.Handle.get()) == 0;
  if (written) {
    static_cast<void>(CurrentArchive.Handle.release());
  } else {
    CurrentArchive.Handle.reset();
    // The name taken at the start is still the empty file made then.
    struct stat st {};
    if (::lstat(CurrentArchive.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
      ::unlink(CurrentArchive.Path.c_str());
    }
    unarchived.insert(CurrentArchive.Entries.begin(), CurrentArchive.Entries.end());
  }
  CurrentArchive.Entries.clear();
  ArchiveBytes = 0;
  ArchiveEntries = 0;
  return written;
}

const std::set<std::string>& UnarchivedCopies() { return unarchived; }
void ForgetUnarchivedCopies() { unarchived.clear(); }

}  // namespace velmora
