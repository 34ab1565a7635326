#include "output/zip_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "output/output_names.h"
#include "presentation/string_table.h"
#include "volume/file_time.h"
#include "volume/utf8_conversion.h"

namespace velmora {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

void TellFailure(WorkerPage& page, const std::string& path, const TableText& reason) {
  page.ShowMessage(TableText(186) + "\n" + path + ": " + reason, TableText(148), MessageIcon::Error,
                   MessageButtons::Ok);
}

// Opens the file at `relative` below `base` without following a link at its end. A path longer
// than one lookup takes is walked a stretch at a time.
int OpenBelow(int base, const std::string& relative) {
  FolderHandle stretchEnd;
  int at = base;
  std::size_t start = 0;
  while (relative.size() - start >= PATH_MAX) {
    // Cuts at the last "/" that leaves room for the NUL: with PATH_MAX 4096 and start 0 the search
    // begins at index 4095, so a stretch has at most 4095 bytes.
    const std::size_t cut = relative.rfind('/', start + PATH_MAX - 1);
    // A single component fills the whole stretch, so there is no folder to step into.
    if (cut == std::string::npos || cut <= start) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const std::string stretch = relative.substr(start, cut - start);
    const int next = ::openat(at, stretch.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -1;
    // Assigned only after the openat, since `at` may still be the descriptor of the stretch
    // before.
    stretchEnd = FolderHandle(next);
    at = next;
    start = cut + 1;
  }
  return ::openat(at, relative.c_str() + start, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

// A working copy as libzip reads it when the archive is written: opened below the archive's base
// folder only then (an archive may hold tens of thousands of entries, far more than the
// descriptors a process has), and read block by block through the worker's hold gate.
struct WorkingCopy {
  WorkerPage* Page = nullptr;  // whose hold gate the reading passes
  // Borrowed from CurrentArchive.Base, which therefore has to stay open until libzip is done with
  // this source.
  int Base = -1;
  std::string Entry;
  std::uint64_t Size = 0;
  time_t Modified = 0;
  int Fd = -1;
  zip_error_t Error{};
};

zip_int64_t ReadWorkingCopy(void* state, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) {
  auto* copy = static_cast<WorkingCopy*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      copy->Fd = OpenBelow(copy->Base, copy->Entry);
      if (copy->Fd < 0) {
        zip_error_set(&copy->Error, ZIP_ER_OPEN, errno);
        return -1;
      }
      return 0;
    case ZIP_SOURCE_READ: {
      if (copy->Page->TestWorkerActive() == 0) {
        zip_error_set(&copy->Error, ZIP_ER_CANCELLED, 0);
        return -1;
      }
      for (;;) {
        const ssize_t n = ::read(copy->Fd, data, length);
        if (n >= 0) return n;
        if (errno != EINTR) {
          zip_error_set(&copy->Error, ZIP_ER_READ, errno);
          return -1;
        }
      }
    }
    case ZIP_SOURCE_CLOSE:
      if (copy->Fd >= 0) ::close(copy->Fd);
      copy->Fd = -1;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      if (length < sizeof(*st)) {
        zip_error_set(&copy->Error, ZIP_ER_INVAL, 0);
        return -1;
      }
      zip_stat_init(st);
      st->size = copy->Size;
      st->mtime = copy->Modified;
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&copy->Error, data, length);
    case ZIP_SOURCE_FREE:
      if (copy->Fd >= 0) ::close(copy->Fd);
      zip_error_fini(&copy->Error);
      delete copy;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&copy->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_source_t* WorkingCopySource(zip_t* archive, WorkerPage& page, int base,
                                const std::string& entry, std::uint64_t size,
                                std::uint64_t modified) {
  auto copy = std::make_unique<WorkingCopy>();
  copy->Page = &page;
  copy->Base = base;
  copy->Entry = entry;
  copy->Size = size;
  const auto time = FileTimeToTimespec(modified);
  copy->Modified = time ? time->tv_sec : ::time(nullptr);
  zip_error_init(&copy->Error);
  zip_source_t* source = zip_source_function(archive, ReadWorkingCopy, copy.get());
  if (source) static_cast<void>(copy.release());  // freed by ZIP_SOURCE_FREE
  return source;
}

}  // namespace

void ArchiveWriter::ZipDiscard::operator()(zip* handle) const { zip_discard(handle); }

bool FitsInArchive(std::uint64_t size) { return size <= ArchiveLimit; }

// ZIP keeps a name's length in 16 bits, so 65535 bytes fit and 65536 do not.
bool FitsEntryName(std::string_view entryName) { return entryName.size() <= 0xFFFF; }

bool StartsNewArchive(std::uint64_t archiveBytes, std::uint32_t archiveEntries,
                      std::uint64_t size) {
  return archiveBytes + size > ArchiveLimit || archiveEntries >= ArchiveEntryLimit;
}

bool IsStoredEntry(std::string_view entryName) {
  const auto slash = entryName.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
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

std::string ArchiveWriter::ArchivePath(const std::string& saveRoot, std::uint32_t k) const {
  // Only a burn makes an archive folder.
  if (!ArchiveFolder.empty()) {
    const auto slash = saveRoot.rfind('/');
    const std::string rootName = slash == std::string::npos ? saveRoot : saveRoot.substr(slash + 1);
    return ArchiveFolder + "/" + rootName + std::to_string(k) + ".zip";
  }
  return saveRoot + std::to_string(k) + ".zip";
}

int ArchiveWriter::PrepareArchiveFolder(const std::string& destinationDrive) {
  std::string base = destinationDrive;
  if (!base.empty() && base.back() != '/') base += '/';
  for (std::uint64_t k = 0;; ++k) {
    const std::string path = base + "Temp" + (k == 0 ? std::string() : std::to_string(k));
    if (::mkdir(path.c_str(), 0755) == 0) {
      ArchiveFolder = path;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
}

std::uint32_t ArchiveWriter::StartNextArchive(WorkerPage& page) {
  if (CurrentArchive.Handle) {
    const ArchiveClose closed = CloseArchive(page);
    if (closed == ArchiveClose::Stopped) return 0;
    if (closed == ArchiveClose::Failed) {
      TellFailure(page, CurrentArchive.Path, TableText(1456));
      page.WorkerActive = 0;
      return 0;
    }
  }
  ArchiveBytes = 0;
  ArchiveEntries = 0;
  std::string path;
  for (;;) {
    ++ArchiveNumber;
    path = ArchivePath(SaveRoot, ArchiveNumber);
    // Taking the name with O_EXCL first means an existing file is never replaced, and a
    // destination that takes no file is found now rather than when the archive is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (errno != EEXIST) {
      TellFailure(page, path, std::strerror(errno));
      page.WorkerActive = 0;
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
    page.WorkerActive = 0;
    return 0;
  }
  CurrentArchive.Handle.reset(handle);
  CurrentArchive.Path = path;
  CurrentArchive.Entries.clear();
  page.DestinationChanged(path, 0);
  return 1;
}

bool ArchiveWriter::AddFileToArchive(WorkerPage& page, std::uint64_t size, const FolderHandle& base,
                                     const std::string& entryName, std::uint64_t modified) {
  if (!CurrentArchive.Handle || StartsNewArchive(ArchiveBytes, ArchiveEntries, size)) {
    if (StartNextArchive(page) == 0) {
      unarchived_.insert(entryName);
      return false;
    }
  }
  int error = 0;
  if (!CurrentArchive.Base.IsOpen()) CurrentArchive.Base = base.Duplicate(error);
  if (error != 0) {
    TellFailure(page, CurrentArchive.Path, std::strerror(error));
    unarchived_.insert(entryName);
    page.WorkerActive = 0;
    return false;
  }
  ArchiveBytes += size;
  ++ArchiveEntries;
  zip_t* archive = CurrentArchive.Handle.get();
  // Two working copies can come to one stored name ("a\\b" and "a_b"): the later one gets a
  // clash prefix, as a file would.
  const auto freeName = [&](const std::string& stored) {
    const auto slash = stored.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : stored.substr(0, slash + 1);
    const std::string leaf = stored.substr(folder.size());
    std::string name = stored;
    for (std::uint32_t c = 0; zip_name_locate(archive, name.c_str(), ZIP_FL_ENC_RAW) >= 0; ++c) {
      name = folder + "#" + std::to_string(c) + leaf;
    }
    return name;
  };
  std::string name = freeName(ArchiveEntryName(entryName));
  zip_source_t* source =
      WorkingCopySource(archive, page, CurrentArchive.Base.Descriptor(), entryName, size, modified);
  zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0 && source && zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_INVAL) {
    // A name libzip refuses (a control character) goes in under a safe one, said by name.
    name = freeName(SafeEntryName(ArchiveEntryName(entryName)));
    zip_error_clear(archive);
    index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index >= 0) RenamedEntries.emplace_back(entryName, name);
  }
  if (index < 0) {
    TellFailure(page, CurrentArchive.Path, zip_strerror(CurrentArchive.Handle.get()));
    if (source) zip_source_free(source);
    unarchived_.insert(entryName);
    page.WorkerActive = 0;
    return false;
  }
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                           IsStoredEntry(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  // A plain file's permissions; without them extractors give the files 0666.
  zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                   static_cast<zip_uint32_t>(S_IFREG | 0644) << 16);
  CurrentArchive.Entries.push_back(entryName);
  return true;
}

ArchiveClose ArchiveWriter::CloseArchive(WorkerPage& page) {
  if (!CurrentArchive.Handle) return ArchiveClose::Written;
  // zip_close frees the handle only when it succeeds; otherwise the deleter discards it. After a
  // stop nothing more is packed: the entries stay as the files they are.
  const bool stopped = page.TestWorkerActive() == 0;
  const bool written = !stopped && zip_close(CurrentArchive.Handle.get()) == 0;
  if (written) {
    static_cast<void>(CurrentArchive.Handle.release());
  } else {
    CurrentArchive.Handle.reset();
    // The name taken at the start is still the empty file made then.
    struct stat st {};
    if (::lstat(CurrentArchive.Path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
      ::unlink(CurrentArchive.Path.c_str());
    }
    unarchived_.insert(CurrentArchive.Entries.begin(), CurrentArchive.Entries.end());
  }
  CurrentArchive.Entries.clear();
  CurrentArchive.Base = FolderHandle();
  ArchiveBytes = 0;
  ArchiveEntries = 0;
  if (written) return ArchiveClose::Written;
  return stopped || page.TestWorkerActive() == 0 ? ArchiveClose::Stopped : ArchiveClose::Failed;
}

}  // namespace velmora
