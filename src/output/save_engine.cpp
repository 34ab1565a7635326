#include "output/save_engine.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <nettle/sha2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "output/content_verdict.h"
#include "output/delete_folder_tree.h"
#include "output/destination_space.h"
#include "output/excluded_types.h"
#include "output/incomplete_files.h"
#include "output/item_content.h"
#include "output/output_names.h"
#include "output/save_report.h"
#include "output/writeback_limit.h"
#include "output/zip_output.h"
#include "presentation/string_table.h"
#include "volume/file_time.h"
#include "volume/item_filter.h"
#include "volume/tree_totals.h"
#include "volume/utf8_conversion.h"

namespace velmora {

namespace {

constexpr const char* kOrphanFolderName = "Orphan Files";

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// What the running save holds open. Paths are relative to the destination folder, which is
// also what the ZIP entry names are.
struct SaveWalk {
  SaveWalk(WorkerPage& page, SaveRun& save, Recovery& source)
      : Page(page), Save(save), Source(source) {}
  WorkerPage& Page;
  SaveRun& Save;
  Recovery& Source;  // the tree saved and the volume its content is read from
  FolderHandle Destination;
  FolderHandle Root;
  std::string RootName;                         // "Undelete<n>"
  FolderHandle Orphans;                         // "Orphan Files", once made
  std::string OrphansName = kOrphanFolderName;  // with a clash prefix when a file took the name
  FolderId RootId;
  bool RootLost = false;  // the save root was removed or moved away during the save
  // Why the current level failed (the file and the reason), for the message that ends the save.
  TableText FailureDetail;
  // The next clash number to try per folder and name, so that N same-named items cost N
  // creates rather than N squared.
  std::map<std::tuple<unsigned long long, unsigned long long, std::u16string>, std::uint32_t>
      NextClash;
  // Progress in bytes of file content plus one per item, so that a large last file is not 100 %.
  std::uint64_t DoneUnits = 0;
  std::uint64_t TotalUnits = 0;
  // The path of the level being saved into. One string for all levels, grown and cut as the
  // walk goes down and up, since a copy per level would cost the square of the depth.
  std::string Path;
  bool ForBurn = false;
  bool Reporting = false;          // each file gets a row in run.Save.Report
  bool ItemsLost = false;          // an error ended a folder level: the save is not complete
  std::uint64_t NamesTooLong = 0;  // working copies left out of the archives by their path
  std::unique_ptr<ProgressSender> Progress;
  WritebackLimit Writeback;
  int WritebackError = 0;  // of the flush that failed the file being written
};

// One folder level of SaveChildren: the next child to look at and where the level's items go.
struct Level {
  RecoveredItem* Next = nullptr;
  FolderHandle Out;  // closed while the level is far above the one being saved into
  FolderId Id;
  std::size_t PathLength = 0;  // of run.Path at this level
  // A level whose items go to "Orphan Files" is not a child of the level above it: it keeps the
  // path to return to, and the level above keeps its descriptor.
  bool Orphan = false;
  std::string PathAbove;
  bool Failure = false;
  const RecoveredItem* Item = nullptr;  // the folder saved as this level, whose time it takes
};

void ShowErrorNumber(SaveWalk& run, WorkerPage& page, int error, const std::string& path = {}) {
  run.ItemsLost = true;
  // The number as the message has it, and the system's reason below it for the user.
  page.ShowMessage(TableText(1455, {std::to_string(error)}) + "\n" + std::strerror(error) +
                       (path.empty() ? std::string() : "\n" + path),
                   TableText(150), MessageIcon::Error, MessageButtons::Ok);
}

// True once the save root is no longer the folder the save made (its device and inode) under
// its path: removed, or moved away. Writing on into it would lose everything. A path lookup
// costs far less than a block's write, and a link count can read 0 on some FUSE file systems.
bool RootGone(SaveWalk& run) {
  if (run.RootLost) return true;
  struct stat named {};
  run.RootLost = ::stat(run.Save.DestinationPath.c_str(), &named) != 0 ||
                 FolderId{named.st_dev, named.st_ino} != run.RootId;
  return run.RootLost;
}

void ReportRootLost(SaveWalk& run) {
  run.ItemsLost = true;
  run.Page.WorkerActive = 0;
  run.Page.ShowMessage(TableText(1312, {run.Save.DestinationPath}), TableText(148),
                       MessageIcon::Error, MessageButtons::Ok);
}

// The sink of a saved file: refuses to write on once the save root is gone, and reports the
// bytes written as progress.
class SavedFileSink final : public OutputSink {
 public:
  SavedFileSink(SaveWalk& run, OutputFile& file, std::uint64_t size)
      : run_(run), file_(file), size_(size) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (RootGone(run_)) return false;
    if (!file_.Write(bytes)) return false;
    if (const int error = run_.Writeback.Wrote(bytes.size()); error != 0) {
      run_.WritebackError = error;
      return false;
    }
    Hash(bytes);
    written_ = std::min(size_, written_ + bytes.size());
    run_.Progress->Send(run_.DoneUnits + written_, run_.TotalUnits);
    return true;
  }
  // Zeros stay a hole in the saved file where it can keep one.
  bool Hole(std::uint64_t count) override {
    if (RootGone(run_) || !file_.Hole(count)) return false;
    if (hashing_) {
      static constexpr std::uint8_t kZeros[4096] = {};
      for (std::uint64_t left = count; left != 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, 4096));
        Hash({kZeros, n});
        left -= n;
      }
    }
    written_ = std::min(size_, written_ + count);
    run_.Progress->Send(run_.DoneUnits + written_, run_.TotalUnits);
    return true;
  }

  // For the report: the SHA-256 of what is written, and the bytes themselves when the file is
  // small enough for its format's check.
  void StartHashing(bool keepBytes) {
    hashing_ = true;
    sha256_init(&sha_);
    keepBytes_ = keepBytes;
    if (keepBytes_) kept_.reserve(static_cast<std::size_t>(size_));
  }
  std::array<std::uint8_t, 32> Digest() {
    std::array<std::uint8_t, 32> digest{};
    sha256_digest(&sha_, digest.size(), digest.data());
    return digest;
  }
  const std::vector<std::uint8_t>& Kept() const { return kept_; }

 private:
  void Hash(std::span<const std::uint8_t> bytes) {
    if (!hashing_) return;
    sha256_update(&sha_, bytes.size(), bytes.data());
    if (keepBytes_) kept_.insert(kept_.end(), bytes.begin(), bytes.end());
  }

  SaveWalk& run_;
  OutputFile& file_;
  std::uint64_t size_;
  std::uint64_t written_ = 0;
  bool hashing_ = false;
  bool keepBytes_ = false;
  sha256_ctx sha_{};
  std::vector<std::uint8_t> kept_;
};

// Files up to this size are checked by their format for the report from the bytes written.
constexpr std::uint64_t kLargestReportChecked = 32ull << 20;

// The item's path in the tree, names from below the root joined with "/".
std::string TreePathOf(const RecoveredItem& item) {
  std::vector<const RecoveredItem*> chain;
  for (const RecoveredItem* at = &item; at && at->Parent; at = at->Parent) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path.push_back('/');
    AppendUtf8(path, (*it)->Name);
  }
  return path;
}

// Gives a saved file or folder the item's modification time, as its access time too. A file
// system that cannot keep it leaves the time of the save, which is no reason to fail.
void SetItemTime(int descriptor, const RecoveredItem& item) {
  const auto time = FileTimeToTimespec(item.ModifiedTime);
  if (!time) return;
  const std::timespec times[2] = {*time, *time};
  static_cast<void>(::futimens(descriptor, times));
}

bool MakesFolder(const RecoveredItem& item) {
  return item.FirstChild != nullptr || item.IsFolder();
}

// Creates a folder, or a file opened into `file`, in `folder` under `first` or the next free
// clash name of `base`; 0 or the errno of the failure that ended the names.
int CreateUnderFreeName(const FolderHandle& folder, bool makeFolder, const std::string& first,
                        const std::u16string& base, std::uint32_t& c, std::string& created,
                        std::unique_ptr<OutputFile>& file) {
  const auto attempt = [&](const std::string& name) {
    if (makeFolder) return folder.MakeFolder(name);
    int error = 0;
    file = folder.MakeFile(name, error);
    return error;
  };
  return TryFreeNames(first, base, c, created, attempt);
}

// The save root's "Orphan Files", made when missing; errno on failure. A saved file (or link)
// of that name gets the folder a clash prefix, as another item would.
int OpenOrphanFolder(SaveWalk& run) {
  if (run.Orphans.IsOpen()) return 0;
  std::string name = kOrphanFolderName;
  for (std::uint32_t c = 0;;) {
    const int made = run.Root.MakeFolder(name);
    if (made != 0 && made != EEXIST) return made;
    int error = 0;
    run.Orphans = run.Root.OpenChild(name, error);
    if (error == 0) break;
    if (error != ENOTDIR && error != ELOOP) return error;
    name = OutputName(ClashName(c++, FromUtf8(kOrphanFolderName)));
  }
  if (name != kOrphanFolderName) {
    run.Save.RenamedOutputs.push_back(
        {run.RootName + "/" + kOrphanFolderName, run.RootName + "/" + name});
  }
  run.OrphansName = name;
  return 0;
}

bool NameRefused(int error) { return error == EINVAL || error == EILSEQ; }

// The compressed-output step for a written working copy. A copy whose path is too long for an
// entry name stays where it is (the working copies' deletion passes over it).
void PackWorkingCopy(SaveWalk& run, WorkerPage& page, const RecoveredItem& item,
                     std::uint64_t written, const FolderHandle& folder,
                     const std::string& folderPath, const std::string& name, std::uint32_t c) {
  if (!FitsInArchive(item.Size)) {
    const MessageAnswer answer = page.ShowMessage(TableText(1454, {name}), TableText(162),
                                                  MessageIcon::Question, MessageButtons::YesNo);
    // In a burn the file joins the archives, so that it reaches the disc with them.
    FolderHandle archiveFolder;
    if (run.ForBurn && !run.Save.Archives.ArchiveFolder.empty()) {
      int error = 0;
      archiveFolder = FolderHandle::Open(run.Save.Archives.ArchiveFolder, error);
    }
    const FolderHandle& to = archiveFolder.IsOpen() ? archiveFolder : run.Destination;
    if (answer == MessageAnswer::Yes && !MoveUncompressed(folder, name, to, item.Name, c)) {
      page.ShowMessage(TableText(148), TableText(148), MessageIcon::Error, MessageButtons::Ok);
    }
    return;
  }
  const std::string entry = folderPath + "/" + name;
  if (!FitsEntryName(entry)) {
    ++run.NamesTooLong;
    return;
  }
  run.Save.Archives.AddFileToArchive(page, written, run.Destination, entry, item.ModifiedTime);
}

// The names in `folder` that look like archives of a save ("Undelete<digits>.zip").
std::vector<std::string> ArchiveNames(const FolderHandle& folder) {
  std::vector<std::string> names;
  const int fd = ::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.starts_with("Undelete") && name.ends_with(".zip")) names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

enum class ItemOutcome { Done, EnterLevel, EndLevel, EndSave };

// Creates one ticked child of `level` and writes its content; for a folder fills `inner` with
// the level its children go to.
ItemOutcome SaveItem(SaveWalk& run, RecoveredItem& child, Level& level, Level& inner) {
  WorkerPage& page = run.Page;
  RecoveredTree& tree = run.Source.Tree;
  if (run.ForBurn) tree.SetName(child, ShortenForDisc(child.Name));
  const bool folder = MakesFolder(child);
  const FolderHandle* target = &level.Out;
  const std::string* targetPath = &run.Path;
  std::string orphanPath;
  std::u16string base = child.Name;  // what clash prefixes go in front of
  bool prefixFirst = false;          // a renamed orphan is first tried as a clash
  std::uint32_t c = 0;
  bool orphan = false;
  bool cancelled = false;
  bool safe = false;  // retried under a safe name after the destination refused the name
  std::unique_ptr<OutputFile> file;
  std::string created;
  for (;;) {
    const FolderId at = target == &level.Out ? level.Id : target->Id();
    const auto clashKey = std::make_tuple(at.Device, at.Inode, base);
    const auto known = run.NextClash.find(clashKey);
    c = known == run.NextClash.end() ? 0 : known->second;
    const std::u16string first = prefixFirst ? ClashName(c++, base) : base;
    const int error =
        CreateUnderFreeName(*target, folder, OutputName(first), base, c, created, file);
    if (c != 0) run.NextClash[clashKey] = c;
    if (error == 0) break;
    if (RootGone(run)) {
      ReportRootLost(run);
      return ItemOutcome::EndSave;
    }
    if (NameRefused(error)) {
      // Saved under a safe name rather than lost with the rest of its folder.
      if (!safe && SafeName(base) != base) {
        safe = true;
        base = SafeName(base);
        continue;
      }
      run.ItemsLost = true;
      page.ShowMessage(TableText(1314, {*targetPath + "/" + OutputName(child.Name)}) + "\n" +
                           std::strerror(error),
                       TableText(148), MessageIcon::Error, MessageButtons::Ok);
      return ItemOutcome::Done;
    }
    switch (ClassifyCreateError(error)) {
      case CreateFailure::PathNotFound:
      case CreateFailure::NameTooLong: {
        // A rename the user declined that still cannot be created: the item is left out
        // rather than asked about for ever.
        if (cancelled) return ItemOutcome::Done;
        // Inside "Orphan Files" a missing path means that folder itself went away: no new
        // name can help, so it ends the level like any other error.
        if (orphan && ClassifyCreateError(error) == CreateFailure::PathNotFound) {
          ShowErrorNumber(run, page, error, *targetPath + "/" + OutputName(first));
          return ItemOutcome::EndLevel;
        }
        if (!orphan) {
          run.Save.RememberedFolder = JoinPath(run.Save.Settings.DestinationDrive, run.Path);
        }
        orphan = true;
        if (const int failed = OpenOrphanFolder(run); failed != 0) {
          ShowErrorNumber(run, page, failed);
          return ItemOutcome::EndLevel;
        }
        target = &run.Orphans;
        orphanPath = run.RootName + "/" + run.OrphansName;
        targetPath = &orphanPath;
        std::string typed = ToUtf8(child.Name);
        if (page.AskNewName(typed)) {
          tree.SetName(child, RenamedName(FromUtf8(typed), child.Name));
        } else {
          cancelled = true;
        }
        base = safe ? SafeName(child.Name) : child.Name;
        prefixFirst = true;
        break;
      }
      default:  // taken names were passed over above
        ShowErrorNumber(run, page, error, *targetPath + "/" + OutputName(first));
        return ItemOutcome::EndLevel;
    }
  }
  if (safe) {
    run.Save.RenamedOutputs.push_back(
        {*targetPath + "/" + OutputName(child.Name), *targetPath + "/" + created});
  }
  ++run.Save.SavedItemCount;
  ++run.DoneUnits;
  run.Progress->Send(run.DoneUnits, run.TotalUnits);
  if (folder) {
    int error = 0;
    // An orphaned folder stays empty: its children go straight into "Orphan Files".
    inner.Out = orphan ? target->Duplicate(error) : target->OpenChild(created, error);
    if (error != 0) {
      ShowErrorNumber(run, page, error, *targetPath + "/" + created);
      return ItemOutcome::EndLevel;
    }
    inner.Id = inner.Out.Id();
    inner.Next = child.FirstChild;
    inner.Orphan = orphan;
    if (!orphan) inner.Item = &child;
    if (orphan) {
      inner.PathAbove = std::move(run.Path);
      run.Path = std::move(orphanPath);
    } else {
      run.Path += '/';
      run.Path += created;
    }
    inner.PathLength = run.Path.size();
    return ItemOutcome::EnterLevel;
  }
  ContentGaps gaps;
  SavedFileSink sink(run, *file, child.Size);
  std::optional<ContentFormat> format;
  if (run.Reporting) {
    format = ContentFormatForName(ToUtf8(child.Name));
    sink.StartHashing(format && child.Size <= kLargestReportChecked && !child.IsInUse());
  }
  const ContentCopy copied = CopyItemForWorker(run.Source.VolumeContext, page, child, sink, &gaps);
  // Recorded before the name or the gaps move on; the outcome is settled below.
  SavedFileRecord* record = nullptr;
  if (run.Reporting) {
    SavedFileRecord& row = run.Save.Report.emplace_back();
    row.TreePath = TreePathOf(child);
    row.SavedPath = *targetPath + "/" + created;
    row.Size = child.Size;
    row.ModifiedTime = child.ModifiedTime;
    row.Condition = child.Condition();
    row.Sha256 = sink.Digest();
    row.ReadCompletely = copied == ContentCopy::Written && gaps.Empty();
    if (format && !sink.Kept().empty() && row.ReadCompletely) {
      row.ContentCheck = ContentVerdictKeyword({*format, CheckContent(*format, sink.Kept())});
    }
    record = &row;
  }
  SetItemTime(file->Descriptor(), child);
  const bool closed = file->Close();  // a failed close can be the first sign of a lost write
  const std::string savedPath = *targetPath + "/" + created;
  run.DoneUnits += child.Size;
  if (RootGone(run)) {
    static_cast<void>(target->RemoveFile(created));
    if (record) record->Outcome = SavedOutcome::Removed;
    ReportRootLost(run);
    return ItemOutcome::EndSave;
  }
  if (copied == ContentCopy::Stopped) {
    // A file cut short by Stop would pass for a recovered one: it goes.
    target->RemoveFile(created);
    run.Save.RemovedPartialFiles.push_back(savedPath);
    if (record) record->Outcome = SavedOutcome::Stopped;
    return ItemOutcome::Done;
  }
  if (copied == ContentCopy::Failed || !closed) {
    level.Failure = true;
    run.FailureDetail = savedPath;
    // A write the destination refused (full, failing) leaves a file cut short: it goes too. A
    // reader's failure keeps what it wrote, which is all there is of that item.
    const int writeError = file->LastError();
    if (const int error = writeError != 0 ? writeError : std::exchange(run.WritebackError, 0);
        error != 0) {
      static_cast<void>(target->RemoveFile(created));
      run.Save.RemovedPartialFiles.push_back(savedPath);
      if (record) record->Outcome = SavedOutcome::Removed;
      run.FailureDetail =
          savedPath + ": " + WriteFailureReason(error) + "\n" + TableText(1315, {savedPath});
      return ItemOutcome::Done;
    }
  }
  ++run.Save.SavedFiles;
  if (!gaps.Empty()) {
    run.Save.IncompleteFiles.push_back({*targetPath + "/" + created, std::move(gaps)});
  }
  if (run.Save.Settings.CompressOutput) {
    PackWorkingCopy(run, page, child, file->BytesWritten(), *target, *targetPath, created, c);
  }
  return ItemOutcome::Done;
}

// Leaves the innermost level for the one above it, reopening that one's descriptor when it was
// closed. False when it cannot be reopened (the output folders were moved meanwhile).
bool LeaveLevel(SaveWalk& run, std::vector<Level>& levels, WorkerPage& page) {
  Level done = std::move(levels.back());
  levels.pop_back();
  // Last, once nothing more is made inside the folder.
  if (done.Item && done.Out.IsOpen()) SetItemTime(done.Out.Descriptor(), *done.Item);
  if (done.Orphan) run.Path = std::move(done.PathAbove);
  if (levels.empty()) return true;
  Level& above = levels.back();
  run.Path.resize(above.PathLength);
  if (above.Out.IsOpen()) return true;
  int error = 0;
  above.Out = done.Out.OpenParent(above.Id, error);
  if (error == 0) return true;
  if (RootGone(run)) {
    ReportRootLost(run);
    return false;
  }
  ShowErrorNumber(run, page, error);
  return false;
}

// Enters a new innermost level, closing the descriptor of the level that falls out of the open
// window (never the first one, nor one whose next level is not its child).
void EnterLevel(std::vector<Level>& levels, Level inner) {
  levels.push_back(std::move(inner));
  if (levels.size() <= kOpenFolderLevels + 1) return;
  const std::size_t closing = levels.size() - kOpenFolderLevels - 1;
  if (closing >= 1 && !levels[closing + 1].Orphan) levels[closing].Out = FolderHandle();
}

// Saves the ticked children of `folder` into the current output folder of the running save
// (the save root at first). Returns WorkerActive, or 0 when an unexpected error ended a level.
std::uint32_t SaveChildren(SaveWalk& run, RecoveredItem* folder) {
  WorkerPage& page = run.Page;
  if (!folder) return 0;
  // Levels on a stack of their own, since trees from damaged disks can be very deep.
  std::vector<Level> levels;
  {
    Level top;
    int error = 0;
    top.Out = run.Root.Duplicate(error);
    if (error != 0) {
      ShowErrorNumber(run, page, error);
      return 0;
    }
    top.Next = folder->FirstChild;
    top.Id = top.Out.Id();
    run.Path = run.RootName;
    top.PathLength = run.Path.size();
    levels.push_back(std::move(top));
  }
  std::uint32_t result = 1;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.Failure || !level.Next) {
      if (level.Failure) {
        page.WorkerActive = 0;
        // What was saved before the failure stays, and the user is told where.
        page.ShowMessage(TableText(244) +
                             (run.FailureDetail.empty() ? TableText() : "\n" + run.FailureDetail) +
                             "\n" + TableText(1332, {run.Save.DestinationPath}),
                         TableText(148), MessageIcon::Error, MessageButtons::Ok);
      }
      if (!LeaveLevel(run, levels, page)) return 0;
      continue;
    }
    if (page.TestWorkerActive() == 0) return 0;
    RecoveredItem* child = level.Next;
    level.Next = child->NextSibling;
    if (child->CheckMark == 0) continue;
    if (RootGone(run)) {
      ReportRootLost(run);
      return 0;
    }
    Level inner;
    switch (SaveItem(run, *child, level, inner)) {
      case ItemOutcome::EndSave:
        return 0;
      case ItemOutcome::Done:
        break;
      case ItemOutcome::EnterLevel:
        EnterLevel(levels, std::move(inner));
        break;
      case ItemOutcome::EndLevel:
        if (levels.size() == 1) result = 0;  // only this call's own level counts
        if (!LeaveLevel(run, levels, page)) return 0;
        break;
    }
  }
  return result == 0 ? 0 : page.WorkerActive.load();
}

// Names the items saved under a safe name, so that none is taken for lost (the first few;
// the count says how many there are).
void ShowRenamedOutputs(WorkerPage& page, const SaveRun& save) {
  if (save.RenamedOutputs.empty()) return;
  constexpr std::size_t kShown = 20;
  TableText text(1313, {std::to_string(save.RenamedOutputs.size())});
  for (std::size_t i = 0; i < save.RenamedOutputs.size() && i < kShown; ++i) {
    text += "\n" + save.RenamedOutputs[i].From + " -> " + save.RenamedOutputs[i].To;
  }
  if (save.RenamedOutputs.size() > kShown) text += "\n...";
  page.ShowMessage(text, TableText(162), MessageIcon::Warning, MessageButtons::Ok);
}

}  // namespace

std::uint32_t SaveSelection(Recovery& recovery, WorkerPage& page, SaveRun& save,
                            std::uint32_t forBurn) {
  const SaveSettings& settings = save.Settings;
  ArchiveWriter& archives = save.Archives;
  SaveWalk state(page, save, recovery);
  state.ForBurn = forBurn != 0;
  state.Progress = std::make_unique<ProgressSender>(page, WM_WORKER_PROGRESS);
  const auto fail = [&](const std::string& path, int error) {
    page.ShowMessage(TableText(244) + "\n" + path + ": " + std::strerror(error), TableText(148),
                     MessageIcon::Error, MessageButtons::Ok);
    page.WorkerActive = 0;
    return 0U;
  };
  int error = 0;
  state.Destination = FolderHandle::Open(settings.DestinationDrive, error);
  if (error != 0) return fail(settings.DestinationDrive, error);
  // Only names that exist are passed over; any other failure means nothing can be made here.
  // A number whose archives are there is taken too: a compressed save removes its folder, and
  // its archives must not look like the first parts of the next save's.
  const std::vector<std::string> archiveNames = ArchiveNames(state.Destination);
  for (std::uint64_t n = 0;; ++n) {
    state.RootName = "Undelete" + std::to_string(n);
    if (std::any_of(archiveNames.begin(), archiveNames.end(),
                    [&](const std::string& name) { return IsArchiveOfSaveRoot(name, n); })) {
      continue;
    }
    error = state.Destination.MakeFolder(state.RootName);
    if (error != EEXIST) break;
  }
  save.DestinationPath = JoinPath(settings.DestinationDrive, state.RootName);
  archives.SaveRoot = save.DestinationPath;
  // No save root of this save: nothing for a caller to show or clean up under that name.
  const auto noRoot = [&] {
    const std::uint32_t failed = fail(save.DestinationPath, error);
    save.DestinationPath.clear();
    return failed;
  };
  if (error != 0) return noRoot();
  state.Root = state.Destination.OpenChild(state.RootName, error);
  if (error != 0) return noRoot();
  state.RootId = state.Root.Id();
  state.Writeback = WritebackLimit(state.Root.Descriptor(), !settings.CompressOutput);
  archives.ForgetUnarchivedCopies();
  save.IncompleteFiles.clear();
  save.RenamedOutputs.clear();
  save.RemovedPartialFiles.clear();
  save.SavedFiles = 0;
  save.Report.clear();
  save.ReportFile.clear();
  state.Reporting = settings.WriteReport != 0 && !state.ForBurn;
  archives.RenamedEntries.clear();
  const TreeTotals& totals = recovery.Tree.Totals;
  state.TotalUnits = totals.SelectedBytes + totals.SelectedFiles + totals.SelectedFolders;

  bool started = true;
  if (settings.CompressOutput) {
    if (settings.BurnToDisc && page.WorkerActive.load() == 1) {
      if (const int failed = archives.PrepareArchiveFolder(settings.DestinationDrive);
          failed != 0) {
        return fail(JoinPath(settings.DestinationDrive, "Temp"), failed);
      }
    }
    started = archives.StartNextArchive(page) != 0;
  } else {
    page.DestinationChanged(save.DestinationPath, forBurn);
  }
  RecoveredItem* root = recovery.Tree.RootItem;
  if (started && root) SaveChildren(state, root);
  save.SavedItemCount = 0;
  if (settings.CompressOutput) {
    if (archives.CloseArchive(page) == ArchiveClose::Failed) {
      page.ShowMessage(TableText(186) + "\n" +
                           archives.ArchivePath(save.DestinationPath, archives.ArchiveNumber),
                       TableText(148), MessageIcon::Error, MessageButtons::Ok);
      page.WorkerActive = 0;
    }
    const std::set<std::string>& keep = archives.UnarchivedCopies();
    const std::string prefix = state.RootName + "/";
    DeleteFolderTree(save.DestinationPath, [&](const std::string& relative) {
      const std::string entry = prefix + relative;
      return !FitsEntryName(entry) || keep.count(entry) != 0;
    });
    if (state.NamesTooLong != 0) {
      page.ShowMessage(
          TableText(320, {std::to_string(state.NamesTooLong)}) + "\n" + save.DestinationPath,
          TableText(162), MessageIcon::Information, MessageButtons::Ok);
    }
  }
  if (const int flushed = state.Writeback.Finish(); flushed != 0) {
    page.ShowMessage(LoadString(244) + "\n" + WriteFailureReason(flushed) + "\n" +
                         FormatString(1332, settings.CompressOutput ? settings.DestinationDrive
                                                                    : save.DestinationPath),
                     LoadString(148), MessageIcon::Error, MessageButtons::Ok);
    page.WorkerActive = 0;
  }
  for (const auto& [from, to] : archives.RenamedEntries) save.RenamedOutputs.push_back({from, to});
  ShowRenamedOutputs(page, save);
  // The rest of the save went on after a level ended with an error, but what that level held
  // is missing: such a save must not be reported as completed.
  if (state.ItemsLost) page.WorkerActive = 0;
  return page.WorkerActive.load();
}

std::uint32_t SaveThreadProc(Recovery& recovery, WorkerPage& page, SaveRun& run) {
  SaveSettings& settings = run.Settings;
  if (settings.ExcludeTypes) {
    if (RecoveredItem* root = recovery.Tree.RootItem) {
      ApplyExcludedTypes(root->FirstChild, settings.ExcludedTypeList);
    }
    FreeExcludedTypes(settings);
  }
  const std::uint32_t compressed = settings.CompressOutput;
  run.DestinationPath.clear();
  const std::uint32_t result = SaveSelection(recovery, page, run, 0);
  run.LastSaveResult = result;
  // Beside the save root, whatever became of the save: what it lists is what happened.
  if (settings.WriteReport && !run.DestinationPath.empty()) WriteSaveReport(run, page);
  if (result == 1) {
    page.SetStatusText(TableText(224));
    page.StopAnimation();
    page.Redraw();
    page.StopTimer();
    page.SendMessage(WM_WORKER_PROGRESS, 1, 1);
    if (run.IncompleteFiles.empty()) {
      page.ShowMessage(TableText(compressed ? 257 : 198), TableText(162), MessageIcon::Information,
                       MessageButtons::Ok);
    } else {
      // Partial content is worth keeping, but it must not pass for a complete recovery.
      const std::string& drive = settings.DestinationDrive;
      page.ShowMessageWithDetails(
          TableText(compressed ? 281 : 280, {std::to_string(run.IncompleteFiles.size())}),
          TableText(162), MessageIcon::Information, MessageButtons::Ok,
          IncompleteFilesText(run.IncompleteFiles, drive + (drive.ends_with('/') ? "" : "/"), ""));
    }
  }
  settings.CompressOutput = 0;
  // With archives the working copies are gone: the archives lie in the destination folder.
  page.OpenFolder(compressed || run.DestinationPath.empty() ? settings.DestinationDrive
                                                            : run.DestinationPath);
  page.SendMessage(WM_WORKER_DONE, 0, 0);
  return 1;
}

bool MoveUncompressed(const FolderHandle& from, const std::string& name, const FolderHandle& to,
                      const std::u16string& itemName, std::uint32_t c) {
  std::string target;
  return TryFreeNames(name, itemName, c, target, [&](const std::string& tried) {
           int result = ::renameat2(from.Descriptor(), name.c_str(), to.Descriptor(), tried.c_str(),
                                    RENAME_NOREPLACE);
           if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
             // File systems without the no-replace rename: a hard link never replaces either.
             result = ::linkat(from.Descriptor(), name.c_str(), to.Descriptor(), tried.c_str(), 0);
             if (result == 0) ::unlinkat(from.Descriptor(), name.c_str(), 0);
           }
           return result == 0 ? 0 : errno;
         }) == 0;
}

std::unique_ptr<OutputFile> CreateUniqueOutput(const FolderHandle& folder,
                                               const RecoveredItem& item, std::string* outName) {
  if (item.Name.size() > 253) return nullptr;
  const bool makeFolder = MakesFolder(item);
  std::uint32_t c = 0;
  std::string created;
  std::unique_ptr<OutputFile> file;
  const int error =
      CreateUnderFreeName(folder, makeFolder, OutputName(item.Name), item.Name, c, created, file);
  if (error != 0 || makeFolder) return nullptr;
  if (outName) *outName = created;
  return file;
}

}  // namespace velmora
