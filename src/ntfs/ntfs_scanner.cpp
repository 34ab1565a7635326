#include "ntfs/ntfs_scanner.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "ntfs/cluster_bitmap.h"
#include "ntfs/data_runs.h"
#include "ntfs/data_streams.h"
#include "ntfs/index_names.h"
#include "ntfs/mft_record.h"
#include "ntfs/record_info.h"
#include "volume/little_endian.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

constexpr std::uint32_t kFirstUserRecord = 11;  // 0-10 are $MFT .. $UpCase
constexpr std::uint64_t kChunkRecords = 128;
constexpr std::uint16_t kRecordIsDirectory = 0x0002;

// Unlinks and frees the empty items of a stream chain; the first non-empty one leads the rest.
RecoveredItem* DropEmptyStreams(RecoveredTree& tree, RecoveredItem* head) {
  RecoveredItem* first = nullptr;
  RecoveredItem* last = nullptr;
  for (RecoveredItem* item = head; item;) {
    RecoveredItem* next = item->NextSibling;
    item->NextSibling = nullptr;
    if (item->Size == 0) {
      tree.FreeItem(item);
    } else {
      (last ? last->NextSibling : first) = item;
      last = item;
    }
    item = next;
  }
  return first;
}

// What the scan keeps besides the tree: the volume bitmap, the folders whose indexes may name
// records that lost their name, and those records.
struct ScanState {
  ClusterBitmap Bitmap;
  std::vector<FolderRecord> Folders;
  std::vector<NamelessRecord> Nameless;
};

void ScanRecord(const NtfsScanContext& scan, std::span<std::uint8_t> record, std::uint32_t number,
                std::uint64_t sector, bool deletedOnly, ScanState& state) {
  RecoveredTree& tree = scan.Tree;
  if (number < kFirstUserRecord || le64(record, kRecordBaseReference) != 0) return;
  // The flags word lies before the first sector's fixed-up tail: a live file of a deleted-only
  // scan is passed over without checking the record.
  const std::uint16_t flags = le16(record, kRecordFlags);
  if (deletedOnly && !(flags & kRecordIsDirectory) && flags != 0) return;
  if (!ApplyFixups(record)) return;
  if (flags & kRecordIsDirectory) {
    RecoveredItem* item = tree.NewItem();
    item->Key = number;
    if (ReadRecordInfo(tree, record, item) && item->Name.empty()) {
      ReadAttributeListName(scan, record, item);
    }
    RecoveredItem* folder = tree.FindOrAddFolder(item);
    if (folder != item) {  // a placeholder made for a child met earlier
      CopyItemIdentity(*folder, *item);
      tree.FreeItem(item);
    }
    state.Folders.push_back({number, sector});
    if (folder->Name.empty()) {
      state.Nameless.push_back({folder, number, le16(record, kRecordSequence)});
      return;
    }
    tree.AttachItem(folder);
    return;
  }
  RecoveredItem* item = tree.NewItem();
  item->Key = number;
  const bool listed = ReadRecordInfo(tree, record, item);
  if (listed) {
    ReadAttributeList(scan, record, item);
  } else {
    AppendSector(item, sector);
    CollectDataStreams(tree, record, item);
  }
  RecoveredItem* head = DropEmptyStreams(tree, item);
  if (!head) return;
  // A stream spread over extension records is not judged: its runs are not all in this record.
  for (RecoveredItem* stream = head; stream; stream = stream->NextSibling) {
    stream->SetCondition(stream->IsInUse() ? ItemCondition::Live
                         : listed          ? ItemCondition::Unknown
                                           : state.Bitmap.Judge(record, stream->DataAttributeId));
  }
  if (head->Name.empty()) {
    state.Nameless.push_back({head, number, le16(record, kRecordSequence)});
    return;
  }
  tree.AttachItem(head);
}

// One device read of the scan: `Records` records from `Sector` on, the first numbered `Number`.
struct MftChunk {
  std::uint64_t Sector = 0;
  std::uint64_t Records = 0;
  std::uint32_t Number = 0;
  // The last chunk of a run whose tail cannot be read (it may hold no records): the record
  // number the progress moves on to after it, the end of the run; 0 for none.
  std::uint32_t SkippedTo = 0;
};

// The chunks of the MftRunList in order, at most kChunkRecords records each. Only records before
// `endSector` (the end of the volume or the source) are read, and each sector once: a damaged run
// list may claim records far past the volume, or repeat runs over clusters it named before.
std::vector<MftChunk> PlanChunks(const PartitionRecord& p, const RunList& mftRunList,
                                 std::uint64_t endSector, NtfsDamage& damage) {
  std::vector<MftChunk> plan;
  const std::uint64_t m = p.MftRecordSectors;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> planned;  // sector ranges of earlier runs
  std::uint64_t number = 0;  // record number of the run's first record
  for (const DataRun& run : mftRunList) {
    const std::uint64_t records = std::uint64_t{run.ClusterCount} * p.SectorsPerCluster / m;
    const std::uint64_t first = run.Lcn * p.SectorsPerCluster + p.StartSector;
    std::uint64_t readable = 0;
    if (run.Lcn != 0 && first < endSector) readable = std::min(records, (endSector - first) / m);
    readable = std::min(readable, std::numeric_limits<std::uint32_t>::max() - number);
    // Records of this run over sectors an earlier run holds, as record index ranges.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> repeated;
    const std::uint64_t last = first + readable * m;
    for (const auto& [from, to] : planned) {
      if (to <= first || from >= last) continue;
      repeated.emplace_back(from > first ? (from - first) / m : 0,
                            std::min(readable, (to - first + m - 1) / m));
    }
    if (!repeated.empty()) ++damage.RepeatedExtents;
    if (readable != 0) planned.emplace_back(first, last);
    std::sort(repeated.begin(), repeated.end());
    const std::size_t before = plan.size();
    std::uint64_t at = 0;  // next record index of the run to plan
    auto planUpTo = [&](std::uint64_t to) {
      for (; at < to; at += std::min(kChunkRecords, to - at)) {
        plan.push_back({first + at * m, std::min(kChunkRecords, to - at),
                        static_cast<std::uint32_t>(number + at)});
      }
    };
    for (const auto& [from, to] : repeated) {
      planUpTo(from);
      at = std::max(at, to);
    }
    planUpTo(readable);
    const std::uint64_t reached =
        plan.size() > before ? plan.back().Number - number + plan.back().Records : 0;
    number += records;
    if (reached < records) {
      if (plan.size() == before)
        plan.push_back({first, 0, static_cast<std::uint32_t>(number - records)});
      plan.back().SkippedTo = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(number, std::numeric_limits<std::uint32_t>::max()));
    }
    if (number >= std::numeric_limits<std::uint32_t>::max()) break;
  }
  return plan;
}

// Reads the planned chunks in order on a thread of its own, a few chunks ahead of the decoding,
// so that copying the $MFT from the device overlaps the work on the records before. The reads
// go to the device directly, never through the VolumeContext, which the decoding thread uses.
class ChunkReader {
 public:
  ChunkReader(Device& device, const std::vector<MftChunk>& plan, std::uint64_t recordSectors)
      : device_(device), plan_(plan), recordSectors_(recordSectors) {
    // Sized by the largest chunk, never by the record size alone: a damaged boot sector may
    // claim huge records, and the device bounds what a chunk can hold.
    std::uint64_t records = 0;
    for (const MftChunk& chunk : plan_) records = std::max(records, chunk.Records);
    for (auto& buffer : buffers_) buffer.resize(records * recordSectors * kSectorSize);
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to spare: Take reads each chunk itself, as a plain scan would.
    }
  }
  ~ChunkReader() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // The bytes of plan[index], read; valid until the next call. Chunks are taken in order.
  std::span<std::uint8_t> Take(std::size_t index) {
    if (!thread_.joinable()) return Read(index);
    std::unique_lock lock(mutex_);
    if (index != 0) ++taken_;  // the chunk before is done with
    changed_.notify_all();
    changed_.wait(lock, [&] { return read_ > index; });
    return Bytes(index);
  }

 private:
  static constexpr std::size_t kDepth = 4;

  void Run() {
    for (std::size_t index = 0; index < plan_.size(); ++index) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || index < taken_ + kDepth; });
        if (stop_) return;
      }
      Read(index);
      {
        const std::lock_guard lock(mutex_);
        read_ = index + 1;
      }
      changed_.notify_all();
    }
  }

  std::span<std::uint8_t> Bytes(std::size_t index) {
    const std::uint64_t bytes = plan_[index].Records * recordSectors_ * kSectorSize;
    return std::span(buffers_[index % kDepth]).first(bytes);
  }

  std::span<std::uint8_t> Read(std::size_t index) {
    // One bad sector must not cost the whole chunk: records that cannot be read are zero,
    // which the fix-up check rejects.
    const auto bytes = Bytes(index);
    if (!bytes.empty()) ReadSectorsByUnit(device_, bytes, plan_[index].Sector, recordSectors_);
    return bytes;
  }

  Device& device_;
  const std::vector<MftChunk>& plan_;
  const std::uint64_t recordSectors_;
  std::array<std::vector<std::uint8_t>, kDepth> buffers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t read_ = 0;   // chunks read so far
  std::size_t taken_ = 0;  // chunks the decoding is done with
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

void ScanMft(const VolumeState& volume, MftLayout& mft, RecoveredTree& tree, WorkerPage& page,
             bool deletedOnly) {
  const PartitionRecord& p = volume.Partition;
  Device* device = volume.DeviceHandle.get();
  if (!mft.MftRunList.empty() && device && p.MftRecordSectors != 0) {
    const NtfsScanContext scan{volume, mft, tree, &mft.Damage};
    const std::uint64_t recordBytes = std::uint64_t{p.MftRecordSectors} * kSectorSize;
    // The volume bounds the scan, not the source: a small volume may lie on a huge disk.
    std::uint64_t endSector = device->Size() / kSectorSize;
    if (p.TotalSectors != 0) endSector = std::min(endSector, p.StartSector + p.TotalSectors);
    const std::vector<MftChunk> plan = PlanChunks(p, mft.MftRunList, endSector, mft.Damage);
    ProgressSender progress(page, WM_WORKER_PROGRESS);
    ChunkReader reader(*device, plan, p.MftRecordSectors);
    ScanState state;
    state.Bitmap.Load(volume, mft);  // read while the reader fetches the first chunks
    for (std::size_t c = 0; c < plan.size(); ++c) {
      if (!page.TestWorkerActive()) break;
      const MftChunk& chunk = plan[c];
      const std::span<std::uint8_t> bytes = reader.Take(c);
      for (std::uint64_t i = 0; i < chunk.Records; ++i) {
        const auto r = static_cast<std::uint32_t>(chunk.Number + i);
        progress.Send(r, mft.MftRecordCount);
        ScanRecord(scan, bytes.subspan(i * recordBytes, recordBytes), r,
                   chunk.Sector + i * p.MftRecordSectors, deletedOnly, state);
      }
      // Records that cannot be visited (a sparse run, past the end of the source) count as
      // done, or the bar would stall there and jump to the end.
      if (chunk.SkippedTo != 0 && page.TestWorkerActive()) {
        progress.Send(chunk.SkippedTo, mft.MftRecordCount);
      }
    }
    NameFromIndexes(scan, page, state.Nameless, state.Folders);
  }
  FreeDataRuns(mft.MftRunList);
}

}  // namespace velmora
