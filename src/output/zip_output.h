// Packing the files of a save into numbered ZIP archives beside the save root.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/folder_handle.h"
#include "worker/worker_page.h"

struct zip;  // libzip's archive handle (zip_t)

namespace velmora {

// The most file data one archive receives and the largest file that is packed (95 % of 4 GiB),
// so that no archive needs the 64-bit ZIP extensions.
inline constexpr std::uint64_t ArchiveLimit = 4080218931ULL;
// The classic end record counts entries in 16 bits, and 0xFFFF there tells readers to look for
// the 64-bit record: an archive is closed before it would need that.
inline constexpr std::uint32_t ArchiveEntryLimit = 65534;

// Whether a file of `size` may be packed at all.
bool FitsInArchive(std::uint64_t size);
// Whether `entryName` fits the 16-bit name length of a ZIP entry. A longer name cannot be
// stored (libzip would cut it short to its low 16 bits), so such a file stays uncompressed.
bool FitsEntryName(std::string_view entryName);
// Whether a file of `size` must go into a new archive, given what the current one holds.
bool StartsNewArchive(std::uint64_t archiveBytes, std::uint32_t archiveEntries, std::uint64_t size);
// Whether an entry is stored rather than deflated: its last extension is one of the packed
// formats (.Z .zip .zoo .arc .lzh .arj .gz .tgz), compared without regard to case.
bool IsStoredEntry(std::string_view entryName);
enum class ArchiveClose { Written, Failed, Stopped };

// The archives of a save, owned by its SaveRun. Archive numbers go on across the saves made with
// one writer.
class ArchiveWriter {
 public:
  std::uint32_t ArchiveNumber = 0;   // last archive number started; grows over the whole run
  std::uint64_t ArchiveBytes = 0;    // file data added to the current archive
  std::uint32_t ArchiveEntries = 0;  // entries added to the current archive
  // Burn only: the new folder at the root of the cache drive that holds nothing but this burn's
  // archives ("Temp", or "Temp<k>" when that name is taken); empty otherwise.
  std::string ArchiveFolder;
  // The save root the archives are named after (the save's DestinationPath).
  std::string SaveRoot;
  // Entries stored under a safe name because libzip refused the working copy's path as one
  // (a control character): (working copy, entry name).
  std::vector<std::pair<std::string, std::string>> RenamedEntries;

  // "<save root><k>.zip": save root Undelete0 and k = 1 give Undelete01.zip beside it. In a burn
  // the archive goes into ArchiveFolder instead: <ArchiveFolder>/Undelete01.zip.
  std::string ArchivePath(const std::string& saveRoot, std::uint32_t k) const;

  // Makes ArchiveFolder in `destinationDrive`; errno on failure.
  int PrepareArchiveFolder(const std::string& destinationDrive);

  // Closes the current archive if one is open and creates the next one under a free number. On
  // failure tells the page "Faild to create zip file", clears its WorkerActive (a save that lost
  // an archive must not go on to report success) and returns 0.
  std::uint32_t StartNextArchive(WorkerPage& page);

  // Adds the working copy `entryName` below `base` (a file of `size` within ArchiveLimit, whose
  // name FitsEntryName) under that name, starting the next archive first when this one would
  // grow past its limits. The copy is read when the archive is written, through `base` and not by
  // a path, so paths longer than the system takes still work; `base` must stay open until then,
  // and so must `page`, whose hold gate the reading passes. False when no archive could take
  // it: the copy then stays on disk, the page is told and its WorkerActive cleared. The entry
  // carries `modified` (a FILETIME), or the time of the save when that is unknown.
  bool AddFileToArchive(WorkerPage& page, std::uint64_t size, const FolderHandle& base,
                        const std::string& entryName, std::uint64_t modified = 0);

  // Writes and closes the current archive, if any. Writing passes the page's hold gate before
  // every block it reads, so a pause holds it and a stop ends it. An archive that could not be
  // written, or was stopped (also one closed after a stop), is discarded and its entries are
  // counted among the unarchived copies, which stay on disk.
  ArchiveClose CloseArchive(WorkerPage& page);

  // Entry names (paths relative to the destination) of working copies that are in no written
  // archive: they must not be deleted with the others.
  const std::set<std::string>& UnarchivedCopies() const { return unarchived_; }
  void ForgetUnarchivedCopies() { unarchived_.clear(); }

 private:
  // An archive that is dropped without a successful close is discarded: nothing half-written.
  struct ZipDiscard {
    void operator()(zip* handle) const;
  };
  struct CurrentArchiveState {
    std::unique_ptr<zip, ZipDiscard> Handle;
    std::string Path;
    std::vector<std::string> Entries;  // entry names added so far
    FolderHandle Base;  // what the entries' working copies are read below, while it is open
  };
  CurrentArchiveState CurrentArchive;
  std::set<std::string> unarchived_;
};

}  // namespace velmora
