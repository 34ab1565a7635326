#include "exfat/exfat_scanner.h"

#include <algorithm>

#include "volume/little_endian.h"

namespace velmora {

namespace {

constexpr std::uint8_t kBitmapEntry = 0x81;

// How far past a deleted file's needed clusters its free clusters are looked for.
constexpr std::uint64_t kFreeClusterSearch = 1 << 16;

bool Free(const AllocationBitmap* bitmap, std::uint64_t cluster) {
  return !bitmap || !bitmap->Loaded() || bitmap->Cluster(cluster) != AllocationBitmap::State::Taken;
}

void AddCluster(std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs, std::uint64_t c) {
  if (!runs.empty() && runs.back().first + runs.back().second == c) {
    ++runs.back().second;
  } else {
    runs.emplace_back(c, 1);
  }
}

ItemCondition JudgeRun(const AllocationBitmap& bitmap, const ExfatRun& run) {
  if (!bitmap.Loaded()) return ItemCondition::Unknown;
  bool first = true;
  bool anyTaken = false;
  for (const auto& [start, count] : run.Runs) {
    for (std::uint64_t i = 0; i < count; ++i) {
      const AllocationBitmap::State state = bitmap.Cluster(start + i);
      if (state == AllocationBitmap::State::Unknown) return ItemCondition::Unknown;
      if (state == AllocationBitmap::State::Taken) {
        if (first) return ItemCondition::Overwritten;
        anyTaken = true;
      }
      first = false;
    }
  }
  return anyTaken ? ItemCondition::Partial : ItemCondition::Intact;
}

}  // namespace

std::uint64_t ExfatRun::Clusters() const {
  std::uint64_t n = 0;
  for (const auto& run : Runs) n += run.second;
  return n;
}

ExfatRun ResolveExfatRun(const VolumeState& volume, ExfatFatReader& fat,
                         const AllocationBitmap* bitmap, std::uint32_t firstCluster,
                         std::uint64_t dataLength, bool noFatChain, bool deleted) {
  const PartitionRecord& p = volume.Partition;
  ExfatRun run;
  run.First = firstCluster;
  const std::uint64_t clusterBytes = ExfatClusterBytes(p);
  const std::uint64_t end = ExfatClusterEnd(volume);
  if (clusterBytes == 0 || firstCluster < 2 || firstCluster >= end || dataLength == 0) return run;
  const std::uint64_t needed = dataLength / clusterBytes + (dataLength % clusterBytes != 0);
  if (!noFatChain) {
    ExfatChain chain = FollowExfatChain(fat, p, firstCluster, needed);
    bool trusted = chain.Clusters.size() == needed;
    // A freed cluster's FAT entry is still the file's; a taken one's belongs to its new owner.
    for (std::size_t i = 0; trusted && deleted && i + 1 < chain.Clusters.size(); ++i) {
      trusted = Free(bitmap, chain.Clusters[i]);
    }
    if (trusted) {
      run.Way = ExfatRun::Kind::Chain;
      for (const std::uint32_t c : chain.Clusters) {
        if (c < end) AddCluster(run.Runs, c);
      }
      return run;
    }
    if (deleted && bitmap && bitmap->Loaded() && Free(bitmap, firstCluster)) {
      std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
      std::uint64_t found = 0;
      const std::uint64_t last = std::min(end, firstCluster + needed + kFreeClusterSearch);
      for (std::uint64_t c = firstCluster; c < last && found < needed; ++c) {
        if (!Free(bitmap, c)) continue;
        AddCluster(runs, c);
        ++found;
      }
      if (found == needed && runs.size() > 1) {
        run.Way = ExfatRun::Kind::FreeClusters;
        run.Runs = std::move(runs);
        return run;
      }
    }
  }
  run.Runs.emplace_back(firstCluster, std::min(needed, end - firstCluster));
  return run;
}

std::vector<std::uint8_t> ExfatScanner::ReadDirectory(const ExfatRun& run, bool deleted) {
  const PartitionRecord& p = volume_.Partition;
  const std::uint64_t clusterBytes = ExfatClusterBytes(p);
  const std::uint64_t count = std::min(run.Clusters(), kExfatMaxDirectoryBytes / clusterBytes);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count * clusterBytes), 0);
  std::uint64_t i = 0;
  for (const auto& [start, length] : run.Runs) {
    for (std::uint64_t k = 0; k < length && i < count; ++k, ++i) {
      const std::uint64_t cluster = start + k;
      clustersRead_.insert(cluster);
      // A deleted folder's cluster that another file took holds that file's data now.
      if (deleted && !Free(&bitmap_, cluster)) continue;
      const auto part = std::span(bytes).subspan(static_cast<std::size_t>(i * clusterBytes),
                                                 static_cast<std::size_t>(clusterBytes));
      if (!volume_.ReadSectorsByUnit(part, ExfatClusterSector(p, cluster), p.SectorsPerCluster)) {
        std::fill(part.begin(), part.end(), 0);
      }
    }
  }
  return bytes;
}

void ExfatScanner::LoadBitmap(std::span<const std::uint8_t> root) {
  // With two FATs there are two bitmaps; bit 0 of the entry's flags says which one this is.
  std::size_t chosen = root.size();
  for (std::size_t at = 0; at + kExfatEntryBytes <= root.size(); at += kExfatEntryBytes) {
    if (root[at] == 0) break;
    if (root[at] != kBitmapEntry) continue;
    if (chosen == root.size() || (root[at + 1] & 1) == volume_.Partition.ActiveFat) chosen = at;
  }
  if (chosen == root.size()) return;
  bitmap_.Load(volume_, fat_, le32(root, chosen + 20), le64(root, chosen + 24));
}

void ExfatScanner::ParseDirectory(std::span<const std::uint8_t> d, RecoveredItem* folder,
                                  bool deletedFolder, bool deletedOnly) {
  const PartitionRecord& p = volume_.Partition;
  for (std::size_t at = 0; at + kExfatEntryBytes <= d.size();) {
    if (d[at] == 0) break;  // the end of the directory: nothing was ever written past it
    if (!IsExfatFileEntry(d, at)) {
      at += kExfatEntryBytes;
      continue;
    }
    const ExfatEntrySet set = ParseExfatEntrySet(d, at);
    at += set.Entries * kExfatEntryBytes;
    const bool isFolder = (set.Attributes & kExfatAttrFolder) != 0;
    const bool deleted = set.Deleted || deletedFolder;
    if (deletedOnly && !deleted && !isFolder) continue;  // a live file

    RecoveredItem* item = tree_.NewItem();
    tree_.SetName(*item, set.Name.empty() ? PlaceholderName(set.FirstCluster) : set.Name);
    item->Key = set.FirstCluster;
    item->ParentKey = folder->Key;
    item->ModifiedTime = set.Modified;
    item->CreationDate = FileTimeDosDate(set.Created);
    item->AccessDate = FileTimeDosDate(set.Accessed);
    item->Flags = static_cast<std::uint8_t>((isFolder ? Folder : 0) | (deleted ? 0 : InUse));
    ExfatRun run;
    if (set.HasStream) {
      run = ResolveExfatRun(volume_, fat_, &bitmap_, set.FirstCluster, set.DataLength,
                            (set.StreamFlags & kExfatNoFatChain) != 0, deleted);
    }
    if (run.Way == ExfatRun::Kind::Contiguous) item->Flags |= kExfatContiguous;
    if (!isFolder) {
      item->Size = set.DataLength;
      // Past ValidDataLength the file reads as zeros; kept only when it ends early, or before
      // the runs of a file read from its free clusters.
      if (set.ValidDataLength < set.DataLength || run.Way == ExfatRun::Kind::FreeClusters) {
        item->SectorList.push_back(std::min(set.ValidDataLength, set.DataLength));
      }
      if (run.Way == ExfatRun::Kind::FreeClusters) {
        item->Flags |= kExfatFreeClusters;
        for (const auto& [start, count] : run.Runs) {
          item->SectorList.push_back(start);
          item->SectorList.push_back(count);
        }
      }
      ItemCondition condition = ItemCondition::Live;
      if (deleted) {
        condition = set.HasStream && set.DataLength != 0 ? JudgeRun(bitmap_, run)
                    : set.HasStream                      ? ItemCondition::Intact
                                                         : ItemCondition::Overwritten;
        if (!set.ChecksumOk && condition == ItemCondition::Intact) {
          condition = ItemCondition::Partial;
        }
        // One run read for a file whose stream does not say it is one (its chain gone), or the
        // free clusters picked from its first one on: nothing shows they were its own.
        const bool confirmed = run.Way == ExfatRun::Kind::Chain ||
                               (set.StreamFlags & kExfatNoFatChain) != 0 || run.Clusters() <= 1;
        if (condition == ItemCondition::Intact && !confirmed) {
          condition = ItemCondition::Unconfirmed;
        }
      }
      item->SetCondition(condition);
      if (deleted && condition != ItemCondition::Overwritten) {
        // Past a cluster another file holds now, the run is not known to be this file's.
        for (const auto& [start, count] : run.Runs) {
          std::uint64_t own = count;
          for (std::uint64_t i = 0; condition == ItemCondition::Partial && i < count; ++i) {
            if (!Free(&bitmap_, start + i)) {
              own = i;
              break;
            }
          }
          claims_.Add(item, start, own);
          if (own != count) break;
        }
      }
    } else if (deleted && !run.Runs.empty()) {
      claims_.Add(nullptr, run.Runs.front().first, 1);
    }
    AttachItemTo(folder, item);
    if (isFolder && !run.Runs.empty() && set.FirstCluster != p.RootCluster) {
      pending_.push_back({item, std::move(run), deleted});
    }
  }
}

std::uint32_t ExfatScanner::Scan(WorkerPage& page, bool deletedOnly) {
  const PartitionRecord& p = volume_.Partition;
  RecoveredItem* root = tree_.RootItem;
  const std::uint64_t clusterBytes = ExfatClusterBytes(p);
  if (clusterBytes == 0) return page.TestWorkerActive();
  ExfatRun rootRun;
  rootRun.Way = ExfatRun::Kind::Chain;
  rootRun.First = p.RootCluster;
  const std::uint64_t end = ExfatClusterEnd(volume_);
  for (const std::uint32_t c :
       FollowExfatChain(fat_, p, p.RootCluster, kExfatMaxDirectoryBytes / clusterBytes).Clusters) {
    if (c < end) AddCluster(rootRun.Runs, c);
  }
  std::vector<std::uint8_t> rootBytes = ReadDirectory(rootRun, false);
  LoadBitmap(rootBytes);
  directoriesRead_.insert(p.RootCluster);
  ParseDirectory(rootBytes, root, false, deletedOnly);
  rootBytes = {};

  if (!WalkPending(page, deletedOnly)) return 0;
  if (!deletedOnly) ListLostDirectoryClusters(page);
  claims_.MarkConflicts();
  return page.TestWorkerActive();
}

bool ExfatScanner::WalkPending(WorkerPage& page, bool deletedOnly) {
  ProgressSender progress(page, WM_WORKER_PROGRESS);
  while (!pending_.empty()) {
    if (!page.TestWorkerActive()) return false;
    progress.Send(foldersDone_, foldersDone_ + pending_.size());
    PendingFolder next = std::move(pending_.back());
    pending_.pop_back();
    ++foldersDone_;
    // A directory is read once: damaged entries may name one folder many times, or an
    // ancestor.
    if (!directoriesRead_.insert(next.Run.First).second) continue;
    if (next.Deleted && JudgeRun(bitmap_, next.Run) == ItemCondition::Overwritten) continue;
    const std::vector<std::uint8_t> bytes = ReadDirectory(next.Run, next.Deleted);
    ParseDirectory(bytes, next.Folder, next.Deleted, deletedOnly);
  }
  return true;
}

void ExfatScanner::ListLostDirectoryClusters(WorkerPage& page) {
  const PartitionRecord& p = volume_.Partition;
  const std::uint64_t clusterBytes = ExfatClusterBytes(p);
  const std::uint64_t end = ExfatClusterEnd(volume_);
  ProgressSender progress(page, WM_WORKER_PROGRESS);
  // Only the first sector of each cluster matters: small clusters are read many to a request.
  constexpr std::uint64_t kBatchBytes = 256 << 10;
  const std::uint64_t perBatch = clusterBytes <= kBatchBytes / 4 ? kBatchBytes / clusterBytes : 1;
  std::vector<std::uint8_t> batch(
      static_cast<std::size_t>(perBatch > 1 ? kBatchBytes : kSectorSize));
  for (std::uint64_t c = 2; c < end;) {
    if (!page.TestWorkerActive()) return;
    progress.Send(c, end);
    const std::uint64_t count = std::min(perBatch, end - c);
    const auto bytes = std::span(batch).first(
        static_cast<std::size_t>(perBatch > 1 ? count * clusterBytes : kSectorSize));
    std::fill(bytes.begin(), bytes.end(), 0);
    if (!volume_.ReadSectors(bytes, ExfatClusterSector(p, c))) {
      c += count;
      continue;
    }
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::uint64_t cluster = c + k;
      const auto head =
          bytes.subspan(static_cast<std::size_t>(perBatch > 1 ? k * clusterBytes : 0), kSectorSize);
      if (clustersRead_.contains(cluster) || !IsExfatFileEntry(head, 0)) continue;
      const ExfatEntrySet set = ParseExfatEntrySet(head, 0);
      if (!set.ChecksumOk || !set.HasStream) continue;
      // A taken cluster is a live folder's whose entry is lost: its chain is still in the FAT.
      const bool taken = bitmap_.Cluster(cluster) == AllocationBitmap::State::Taken;
      ExfatRun run;
      run.First = static_cast<std::uint32_t>(cluster);
      if (taken) {
        run.Way = ExfatRun::Kind::Chain;
        for (const std::uint32_t n :
             FollowExfatChain(fat_, p, run.First, kExfatMaxDirectoryBytes / clusterBytes)
                 .Clusters) {
          if (n < end && !clustersRead_.contains(n)) AddCluster(run.Runs, n);
        }
      } else {
        run.Runs.emplace_back(cluster, 1);
      }
      RecoveredItem* folder = tree_.NewItem();
      folder->Flags = Folder;
      folder->Key = run.First;
      tree_.SetName(*folder, PlaceholderName(run.First));
      AttachItemTo(tree_.RootItem, folder);
      directoriesRead_.insert(run.First);
      const std::vector<std::uint8_t> directory = ReadDirectory(run, !taken);
      ParseDirectory(directory, folder, !taken, false);
      if (!WalkPending(page, false)) return;
    }
    c += count;
  }
}

}  // namespace velmora
