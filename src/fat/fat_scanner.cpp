#include "fat/fat_scanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <tuple>
#include <unordered_set>

#include "fat/cp437.h"
#include "fat/fat_condition.h"
#include "fat/fat_entries.h"
#include "volume/file_time.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

// Directory entry fields.
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kEntryAttributes = 0x0B;
constexpr std::size_t kEntryCase = 0x0C;
constexpr std::size_t kEntryCreationDate = 0x10;
constexpr std::size_t kEntryAccessDate = 0x12;
constexpr std::size_t kEntryClusterHigh = 0x14;
constexpr std::size_t kEntryWriteTime = 0x16;
constexpr std::size_t kEntryWriteDate = 0x18;
constexpr std::size_t kEntryClusterLow = 0x1A;
constexpr std::size_t kEntrySize32 = 0x1C;

constexpr std::uint8_t kAttrFolder = 0x10;
constexpr std::uint8_t kAttrVolumeLabel = 0x08;
constexpr std::uint8_t kAttrLongName = 0x0F;
constexpr std::uint8_t kDeletedMark = 0xE5;
constexpr std::size_t kMaxLongName = 255;

using Entry = std::span<const std::uint8_t>;

std::uint32_t EntryCluster(Entry e) {
  return (static_cast<std::uint32_t>(le16(e, kEntryClusterHigh)) << 16) | le16(e, kEntryClusterLow);
}

bool IsLongNameEntry(Entry e) { return e[kEntryAttributes] == kAttrLongName && e[kEntryCase] == 0; }

// "." or ".." then spaces, attributes 0x10, case byte 0: the first 13 bytes of a folder's start.
bool MatchesDotTemplate(Entry e, int dots) {
  for (int i = 0; i < 11; ++i) {
    if (e[i] != static_cast<std::uint8_t>(i < dots ? '.' : ' ')) return false;
  }
  return e[kEntryAttributes] == kAttrFolder && e[kEntryCase] == 0;
}

// A "." or ".." name whatever its attributes and case byte: never an item of its own.
bool IsDotName(Entry e) {
  if (e[0] != '.') return false;
  const int dots = e[1] == '.' ? 2 : 1;
  for (int i = dots; i < 11; ++i) {
    if (e[i] != ' ') return false;
  }
  return true;
}

bool EndsDirectory(Entry e) {
  const std::uint8_t attributes = e[kEntryAttributes];
  const std::uint8_t first = e[0];
  if (attributes > 0x30 || attributes == 0x18 || first == 0x00) return true;
  if (IsLongNameEntry(e)) return false;
  return first < 0x20 || first == 0x7F || first == 0xFF ||
         std::strchr("/\\:*?\"<>|", first) != nullptr;
}

bool ValidCaseByte(std::uint8_t c) { return c == 0x00 || c == 0x08 || c == 0x10 || c == 0x18; }

void PrependLongNamePart(Entry e, std::u16string& longName) {
  static constexpr std::array<std::size_t, 13> kOffsets = {1,  3,  5,  7,  9,  14, 16,
                                                           18, 20, 22, 24, 28, 30};
  std::u16string part;
  for (std::size_t off : kOffsets) {
    const char16_t c = le16(e, off);
    if (c == 0) break;
    part.push_back(c);
  }
  longName.insert(0, part);
  if (longName.size() > kMaxLongName) longName.resize(kMaxLongName);
}

// The NT case bits: Windows and Linux store an all-lower-case base name or extension in upper
// case and set these, and show the name in lower case.
constexpr std::uint8_t kCaseLowerBase = 0x08;
constexpr std::uint8_t kCaseLowerExtension = 0x10;

char16_t ShortNameCharacter(std::uint8_t byte, bool lower) {
  if (lower && byte >= 'A' && byte <= 'Z') return static_cast<char16_t>(byte - 'A' + 'a');
  return Cp437ToUtf16(byte);
}

std::u16string ShortName(Entry e) {
  std::u16string name;
  const std::uint8_t caseBits = e[kEntryCase];
  int baseEnd = 8;
  while (baseEnd > 0 && e[baseEnd - 1] == ' ') --baseEnd;
  for (int i = 0; i < baseEnd; ++i) {
    name.push_back(ShortNameCharacter(e[i], (caseBits & kCaseLowerBase) != 0));
  }
  int extEnd = 11;
  while (extEnd > 8 && e[extEnd - 1] == ' ') --extEnd;
  if (extEnd > 8) {
    name.push_back(u'.');
    for (int i = 8; i < extEnd; ++i) {
      name.push_back(ShortNameCharacter(e[i], (caseBits & kCaseLowerExtension) != 0));
    }
  }
  return name;
}

// True when `buffer` goes on a directory: from its start, entries that pass the tests of a
// directory entry, at least one, up to the end of the directory or of the buffer; and no "."
// entry first, which would start a folder of its own.
bool ContinuesDirectory(const PartitionRecord& p, std::span<const std::uint8_t> buffer) {
  if (buffer.size() < kEntrySize || IsDotName(buffer.first(kEntrySize))) return false;
  std::size_t entries = 0;
  for (std::size_t off = 0; off + kEntrySize <= buffer.size(); off += kEntrySize) {
    const Entry e = buffer.subspan(off, kEntrySize);
    if (e[0] == 0x00) break;
    if (EndsDirectory(e)) return false;
    const std::uint8_t attributes = e[kEntryAttributes];
    if (!IsLongNameEntry(e) &&
        (attributes == 0 || attributes > 0x38 || attributes == 0x18 ||
         !ValidCaseByte(e[kEntryCase]) || EntryCluster(e) > p.FatEntryCount)) {
      return false;
    }
    ++entries;
  }
  return entries > 0;
}

// How far past the last directory cluster a deleted folder's next one is looked for: the
// content of the files written into the folder before it grew lies in between.
constexpr std::uint64_t kReadOnGapBytes = 4 << 20;

// Entries of the FAT, a sector read at a time, for a walk along consecutive clusters.
class FreeClusterRun {
 public:
  explicit FreeClusterRun(const VolumeState& volume) : entries_(volume) {}

  // True when the FAT marks `cluster` free; false also when its FAT sector cannot be read.
  bool IsFree(std::uint32_t cluster) {
    const std::optional<std::uint32_t> entry = entries_.Entry(cluster);
    return entry && *entry == 0;
  }

 private:
  FatEntryReader entries_;
};

// Bytes of the long-name entries a buffer starts with. After an unreadable part of a directory
// they are the tail of a name whose beginning is lost; the short name is better than half a name.
std::size_t LeadingLongNameBytes(std::span<const std::uint8_t> buffer) {
  std::size_t off = 0;
  while (off + kEntrySize <= buffer.size() && IsLongNameEntry(buffer.subspan(off, kEntrySize))) {
    off += kEntrySize;
  }
  return off;
}

RecoveredItem* FindChildByKey(RecoveredItem* folder, std::uint32_t key) {
  for (RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
    if (c->Key == key) return c;
  }
  return nullptr;
}

}  // namespace

std::uint64_t FatClusterSector(const PartitionRecord& p, std::uint32_t cluster) {
  return p.RootDirSector + p.RootDirSectors + (std::uint64_t{cluster} - 2) * p.SectorsPerCluster;
}

std::uint32_t FatClusterBytes(const PartitionRecord& partition) {
  return std::uint32_t{partition.SectorsPerCluster} * kSectorSize;
}

std::uint64_t FatScanner::EntryModifiedTime(std::span<const std::uint8_t> e) {
  return DosDateTimeToFileTime(le16(e, kEntryWriteDate), le16(e, kEntryWriteTime), days_);
}

bool BuildClusterChain(const VolumeState& volume, std::uint32_t firstCluster,
                       std::vector<std::uint32_t>& chain) {
  const PartitionRecord& p = volume.Partition;
  const std::uint32_t endOfChain = FatChainEnd(p);
  FatEntryReader entries(volume);
  chain.clear();
  chain.push_back(firstCluster);
  // Brent's cycle check: a damaged FAT may point back into its own chain.
  std::uint32_t saved = firstCluster;
  std::size_t power = 1;
  std::size_t steps = 0;
  bool looped = false;
  bool ok = true;
  while (chain.size() < p.FatEntryCount) {
    const std::optional<std::uint32_t> entry = entries.Entry(chain.back());
    if (!entry) {
      ok = false;
      break;
    }
    const std::uint32_t next = *entry;
    if (next == 0 || next >= endOfChain) break;
    if (next < 2 || next > p.FatEntryCount) break;  // no such cluster: a damaged FAT
    if (next == saved) {
      looped = true;
      break;
    }
    chain.push_back(next);
    if (++steps == power) {
      saved = next;
      power *= 2;
      steps = 0;
    }
  }
  if (looped || chain.size() >= p.FatEntryCount) {
    // Keep the chain up to its first repeat.
    std::unordered_set<std::uint32_t> seen;
    seen.reserve(chain.size());
    std::size_t keep = 0;
    while (keep < chain.size() && seen.insert(chain[keep]).second) ++keep;
    chain.resize(keep);
  }
  return ok;
}

int FatScanner::ParseDirectoryBuffer(std::span<const std::uint8_t> buffer, RecoveredItem* folder,
                                     std::u16string& longName, bool deletedOnly) {
  const PartitionRecord& p = volume_.Partition;
  std::size_t off = 0;
  if (buffer.size() >= 2 * kEntrySize) {
    const Entry first = buffer.subspan(0, kEntrySize);
    const Entry second = buffer.subspan(kEntrySize, kEntrySize);
    if (EndsDirectory(first)) return 1;
    if (deletedOnly) {
      if (first[kEntryAttributes] == kAttrVolumeLabel) {
        off = kEntrySize;
      } else if (MatchesDotTemplate(first, 1) && MatchesDotTemplate(second, 2)) {
        std::uint32_t dotdot = EntryCluster(second);
        if (dotdot == 0) dotdot = FatRootKey(p);
        // The cluster must still be this folder's: otherwise it belongs to something else now.
        if (EntryCluster(first) != folder->Key || dotdot != folder->ParentKey ||
            le16(second, kEntryCreationDate) != folder->CreationDate) {
          return 1;
        }
        tree_.FindOrAddFolder(folder);
        off = 2 * kEntrySize;
      }
    } else {
      if (first[0] == '.' && second[0] == '.' && second[1] == '.') off = 2 * kEntrySize;
      if (first[kEntryAttributes] == kAttrVolumeLabel) off += kEntrySize;
    }
  }

  for (; off + kEntrySize <= buffer.size(); off += kEntrySize) {
    Entry e = buffer.subspan(off, kEntrySize);
    if (EndsDirectory(e)) return 1;
    if (IsLongNameEntry(e)) {
      while (IsLongNameEntry(e)) {
        PrependLongNamePart(e, longName);
        off += kEntrySize;
        if (off + kEntrySize > buffer.size()) return 0;  // the name goes on in the next cluster
        e = buffer.subspan(off, kEntrySize);
      }
    }

    const std::uint32_t cluster = EntryCluster(e);
    const std::uint8_t attributes = e[kEntryAttributes];
    if (cluster > p.FatEntryCount || cluster < 2 || cluster == FatRootKey(p) || attributes == 0 ||
        attributes > 0x38 || attributes == 0x18 || !ValidCaseByte(e[kEntryCase]) || IsDotName(e)) {
      longName.clear();
      continue;
    }

    const bool deleted = e[0] == kDeletedMark;
    const bool isFolder = (attributes & kAttrFolder) != 0;
    RecoveredItem* item = tree_.NewItem();
    if (!longName.empty()) {
      tree_.SetName(*item, longName);
    } else {
      std::u16string shortName = ShortName(e);
      if (deleted && !shortName.empty()) shortName[0] = u'X';  // the deletion mark took it
      tree_.SetName(*item, shortName);
    }
    longName.clear();
    item->CreationDate = le16(e, kEntryCreationDate);
    item->AccessDate = le16(e, kEntryAccessDate);
    item->ModifiedTime = EntryModifiedTime(e);
    item->Key = cluster;
    item->Size = le32(e, kEntrySize32);
    item->ParentKey = folder->Key;
    item->Flags = static_cast<std::uint8_t>((isFolder ? Folder : 0) | (deleted ? 0 : InUse));
    if (folder->Flags == Folder) item->Flags &= static_cast<std::uint8_t>(~InUse);

    if (deletedOnly) {
      // Hung by parent key: a cluster that no longer starts this folder (another folder's
      // directory grew into it) puts its entries under "#<cluster>", not into this folder.
      if (item->Flags == InUse) {
        tree_.FreeItem(item);  // live file
      } else {
        if (!isFolder) JudgeFatItem(*item, conditions_);
        tree_.AttachItem(item);
      }
    } else if (!isFolder) {
      // Every folder read here was indexed by the sweep under its own key.
      JudgeFatItem(*item, conditions_);
      AttachItemTo(folder, item);
    } else {
      // The sweep made the folder already; its parent's entry only gives it a name.
      RecoveredItem* known = FindChildByKey(folder, cluster);
      if (known && known->CreationDate == item->CreationDate) {
        known->Flags = item->Flags;
        known->AccessDate = item->AccessDate;
        known->ModifiedTime = item->ModifiedTime;
        known->ParentKey = item->ParentKey;
        known->Name = item->Name;
      }
      tree_.FreeItem(item);
    }
  }
  return 0;
}

void FatScanner::ReadFolder(RecoveredItem* folder, bool deletedOnly) {
  const PartitionRecord& p = volume_.Partition;
  std::u16string longName;
  // On a damaged disk a directory part that cannot be read is passed over: the entries after
  // it are still worth having. A long name cannot be carried over the gap.
  if (p.FileSystem != FS_FAT32 && folder->Key == 1) {
    const std::uint64_t rootBytes = p.RootDirSectors * kSectorSize;
    std::vector<std::uint8_t> root(static_cast<std::size_t>(rootBytes), 0);
    if (volume_.ReadSectors(root, p.RootDirSector)) {
      ParseDirectoryBuffer(root, folder, longName, deletedOnly);
      return;
    }
    // Sector by sector, so one bad sector costs its 16 entries, not the whole root.
    std::array<std::uint8_t, kSectorSize> sector{};
    bool afterGap = false;
    for (std::uint64_t i = 0; i < p.RootDirSectors; ++i) {
      sector.fill(0);
      if (!volume_.ReadSectors(sector, p.RootDirSector + i)) {
        longName.clear();
        afterGap = true;
        continue;
      }
      const auto rest = std::span<const std::uint8_t>(sector).subspan(
          afterGap ? LeadingLongNameBytes(sector) : 0);
      afterGap = false;
      if (ParseDirectoryBuffer(rest, folder, longName, deletedOnly) == 1) break;
    }
    return;
  }
  std::vector<std::uint32_t> chain;
  BuildClusterChain(volume_, folder->Key, chain);
  std::vector<std::uint8_t> buffer(FatClusterBytes(p), 0);
  if (buffer.empty()) return;
  bool afterGap = false;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    std::fill(buffer.begin(), buffer.end(), 0);
    if (!volume_.ReadSectors(buffer, FatClusterSector(p, chain[i]))) {
      // A folder's first cluster is the one that says whether the folder is still there.
      if (i == 0 && folder != tree_.RootItem) return;
      longName.clear();
      afterGap = true;
      continue;
    }
    if (!deletedOnly) DirectoryClustersRead.insert(chain[i]);
    const auto rest =
        std::span<const std::uint8_t>(buffer).subspan(afterGap ? LeadingLongNameBytes(buffer) : 0);
    afterGap = false;
    if (ParseDirectoryBuffer(rest, folder, longName, deletedOnly) == 1) return;
  }
  // A deleted folder's chain is gone, and with it every cluster but the first. Its other
  // clusters were taken from the free space after the first as the folder grew, between the
  // clusters of the files written into it meanwhile, which were freed with it: they are looked
  // for in the run of free clusters that follows the first.
  if (chain.size() != 1 || folder == tree_.RootItem || afterGap) return;
  FreeClusterRun run(volume_);
  if (!run.IsFree(chain[0])) return;
  std::array<std::uint8_t, kSectorSize> head{};
  std::uint64_t gap = 0;  // bytes passed over since the last directory cluster
  for (std::uint64_t c = std::uint64_t{chain[0]} + 1; c < p.FatEntryCount; ++c) {
    const auto cluster = static_cast<std::uint32_t>(c);
    if (!run.IsFree(cluster) || gap > kReadOnGapBytes) return;
    gap += buffer.size();
    head.fill(0);
    if (!volume_.ReadSectors(head, FatClusterSector(p, cluster))) return;
    if (MatchesDotTemplate(std::span<const std::uint8_t>(head).first(kEntrySize), 1)) {
      return;  // another folder starts here; what follows may be its own
    }
    if (!ContinuesDirectory(p, head)) continue;
    std::fill(buffer.begin(), buffer.end(), 0);
    if (!volume_.ReadSectors(buffer, FatClusterSector(p, cluster)) ||
        !ContinuesDirectory(p, buffer)) {
      continue;
    }
    gap = 0;
    if (!deletedOnly) DirectoryClustersRead.insert(cluster);
    // The folder grew cluster by cluster: the next one found is the next of the directory, and
    // a long name may go on in it.
    if (ParseDirectoryBuffer(buffer, folder, longName, deletedOnly) == 1) return;
  }
}

void FatScanner::ListLostDirectoryClusters(WorkerPage& page) {
  const PartitionRecord& p = volume_.Partition;
  std::vector<std::uint8_t> buffer(FatClusterBytes(p), 0);
  for (const std::uint32_t c : ContinuationClusters) {
    if (buffer.empty() || !page.TestWorkerActive()) break;
    if (DirectoryClustersRead.contains(c)) continue;
    std::fill(buffer.begin(), buffer.end(), 0);
    if (!volume_.ReadSectors(buffer, FatClusterSector(p, c)) || !ContinuesDirectory(p, buffer)) {
      continue;
    }
    // The folder these entries belong to is lost; they stand under its part's cluster, as the
    // entries of a folder whose parent is lost stand under that parent's.
    RecoveredItem* folder = tree_.NewItem();
    folder->Flags = Folder;
    folder->Key = c;
    tree_.SetName(*folder, PlaceholderName(c));
    AttachItemTo(tree_.RootItem, folder);
    std::u16string longName;
    ParseDirectoryBuffer(
        std::span<const std::uint8_t>(buffer).subspan(LeadingLongNameBytes(buffer)), folder,
        longName, false);
  }
  ContinuationClusters.clear();
  DirectoryClustersRead.clear();
}

void FatScanner::SweepFolderClusters(WorkerPage& page) {
  const PartitionRecord& p = volume_.Partition;
  ContinuationClusters.clear();
  DirectoryClustersRead.clear();
  ProgressSender progress(page, WM_WORKER_PROGRESS);
  // Only the first sector of each cluster matters. With small clusters, one large read of many
  // clusters costs far less than a request per cluster; with large ones, a sector each is less
  // data. A batch that cannot be read is retried a sector per cluster, so one bad sector costs
  // one cluster, not the batch.
  const std::size_t clusterBytes = FatClusterBytes(p);
  if (clusterBytes == 0) return;
  constexpr std::size_t kBatchBytes = 128 << 10;
  const std::size_t perBatch = clusterBytes <= 8192 ? kBatchBytes / clusterBytes : 1;
  std::vector<std::uint8_t> batch(perBatch > 1 ? perBatch * clusterBytes : kSectorSize);
  std::array<std::uint8_t, 512> single{};

  // Clusters past the end of the source cannot be read: a damaged boot sector may claim
  // billions of them, and sweeping those would only take time.
  std::uint32_t end = p.FatEntryCount;
  const std::uint64_t sourceSectors =
      volume_.DeviceHandle ? volume_.DeviceHandle->Size() / kSectorSize : 0;
  if (sourceSectors != 0) {
    const std::uint64_t first = FatClusterSector(p, 2);
    const std::uint64_t inSource =
        sourceSectors > first ? 2 + (sourceSectors - first - 1) / p.SectorsPerCluster + 1 : 2;
    if (inSource < end) end = static_cast<std::uint32_t>(inSource);
  }
  for (std::uint32_t c = 2; c < end && page.TestWorkerActive();) {
    const std::size_t count = std::min<std::size_t>(perBatch, end - c);
    bool batched = false;
    if (perBatch > 1) {
      std::fill(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(count * clusterBytes),
                0);
      batched =
          volume_.ReadSectors(std::span(batch).first(count * clusterBytes), FatClusterSector(p, c));
    }
    for (std::size_t k = 0; k < count; ++k, ++c) {
      if (k > 0 && !page.TestWorkerActive()) return;
      progress.Send(c, p.FatEntryCount);
      std::span<const std::uint8_t> sector;
      if (batched) {
        sector = std::span<const std::uint8_t>(batch).subspan(k * clusterBytes, kSectorSize);
      } else {
        single.fill(0);
        volume_.ReadSectors(single, FatClusterSector(p, c));
        sector = single;
      }
      const Entry dot = sector.subspan(0, kEntrySize);
      const Entry dotdot = sector.subspan(kEntrySize, kEntrySize);
      if (!MatchesDotTemplate(dot, 1) || !MatchesDotTemplate(dotdot, 2) || EntryCluster(dot) != c) {
        if (ContinuesDirectory(p, sector)) ContinuationClusters.push_back(c);
        continue;
      }
      if (c == tree_.RootItem->Key) continue;  // the root is never anyone's child
      RecoveredItem* item = tree_.NewItem();
      item->Flags = Folder;
      item->Key = c;
      item->ParentKey = EntryCluster(dotdot) == 0 ? FatRootKey(p) : EntryCluster(dotdot);
      item->CreationDate = le16(dot, kEntryCreationDate);
      item->ModifiedTime = EntryModifiedTime(dot);
      tree_.SetName(*item, PlaceholderName(c));
      RecoveredItem* folder = tree_.FindOrAddFolder(item);
      if (folder != item) {
        folder->CreationDate = item->CreationDate;
        folder->ModifiedTime = item->ModifiedTime;
        folder->ParentKey = item->ParentKey;
        folder->Flags = item->Flags;
        tree_.FreeItem(item);
      }
      tree_.AttachItem(folder);
    }
  }
}

std::uint32_t FatScanner::WalkFatFolders(RecoveredItem* folder, WorkerPage& page,
                                         bool deletedOnly) {
  ProgressSender progress(page, WM_WORKER_PROGRESS);
  // Depth first without recursion; a folder whose key is already on the path (a directory that
  // leads back to itself) is not read again. Deleted-only mode also reads one directory cluster
  // claimed by the same parent with the same date once: there folders come from entries, and
  // a damaged directory may list one folder many times at every level.
  struct Frame {
    RecoveredItem* folder;
    RecoveredItem* next;
  };
  std::vector<Frame> stack;
  std::multiset<std::uint32_t> pathKeys;
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>> readOnce;

  auto enter = [&](RecoveredItem* f) {
    ReadFolder(f, deletedOnly);
    for (RecoveredItem* c = f->FirstChild; c; c = c->NextSibling) {
      if (!c->IsFolder()) ++ProgressTotal;
    }
    stack.push_back({f, f->FirstChild});
    pathKeys.insert(f->Key);
  };

  enter(folder);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.next) {
      pathKeys.erase(pathKeys.find(top.folder->Key));
      stack.pop_back();
      continue;
    }
    RecoveredItem* child = top.next;
    top.next = child->NextSibling;
    if (!page.TestWorkerActive()) return 0;
    progress.Send(ProgressCount, ProgressTotal);
    if (!child->IsFolder()) {
      ++ProgressCount;
      continue;
    }
    if (pathKeys.contains(child->Key)) continue;
    if (deletedOnly &&
        !readOnce.emplace(child->Key, child->ParentKey, child->CreationDate).second) {
      continue;
    }
    enter(child);
  }
  return page.TestWorkerActive();
}

}  // namespace velmora
