#include "ntfs/ntfs_scanner.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "ntfs/data_runs.h"
#include "ntfs/data_streams.h"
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
RecoveredItem* DropEmptyStreams(RecoveredItem* head) {
  RecoveredItem* first = nullptr;
  RecoveredItem* last = nullptr;
  for (RecoveredItem* item = head; item;) {
    RecoveredItem* next = item->NextSibling;
    item->NextSibling = nullptr;
    if (item->Size == 0) {
      FreeItem(item);
    } else {
      (last ? last->NextSibling : first) = item;
      last = item;
    }
    item = next;
  }
  return first;
}

void ScanRecord(std::span<std::uint8_t> record, std::uint32_t number, std::uint64_t sector,
                bool deletedOnly) {
  if (number < kFirstUserRecord || le64(record, kRecordBaseReference) != 0) return;
  // The flags word lies before the first sector's fixed-up tail: a live file of a deleted-only
  // scan is passed over without checking the record.
  const std::uint16_t flags = le16(record, kRecordFlags);
  if (deletedOnly && !(flags & kRecordIsDirectory) && flags != 0) return;
  if (!ApplyFixups(record)) return;
  if (flags & kRecordIsDirectory) {
    RecoveredItem* item = NewItem();
    item->Key = number;
    if (ReadRecordInfo(record, item) && item->Name.empty()) ReadAttributeListName(record, item);
    RecoveredItem* folder = FindOrAddFolder(item);
    if (folder != item) {  // a placeholder made for a child met earlier
      CopyItemIdentity(*folder, *item);
      FreeItem(item);
    }
    AttachItem(folder);
    return;
  }
  RecoveredItem* item = NewItem();
  item->Key = number;
  if (ReadRecordInfo(record, item)) {
    ReadAttributeList(record, item);
  } else {
    AppendSector(item, sector);
    CollectDataStreams(record, item);
  }
  if (RecoveredItem* head = DropEmptyStreams(item)) AttachItem(head);
}

}  // namespace

void ScanMft(WorkerPage& page, bool deletedOnly) {
  const PartitionRecord& p = VolumeContext.Partition;
  const Device* device = VolumeContext.DeviceHandle.get();
  if (!MftRunList.empty() && device && p.MftRecordSectors != 0) {
    const std::uint64_t recordBytes = std::uint64_t{p.MftRecordSectors} * kSectorSize;
    const std::uint64_t deviceSectors = device->Size() / kSectorSize;
    ProgressSender progress(page, WM_WORKER_PROGRESS);
    std::vector<std::uint8_t> chunk;
    std::uint64_t number = 0;  // record number of the run's first record
    for (const DataRun& run : MftRunList) {
      if (!TestWorkerActive()) break;
      const std::uint64_t records =
          std::uint64_t{run.ClusterCount} * p.SectorsPerCluster / p.MftRecordSectors;
      const std::uint64_t first = run.Lcn * p.SectorsPerCluster + p.StartSector;
      // Records past the end of the source cannot be read; a damaged run list may claim them.
      std::uint64_t readable = 0;
      if (run.Lcn != 0 && first < deviceSectors) {
        readable = std::min(records, (deviceSectors - first) / p.MftRecordSectors);
      }
      readable = std::min(readable, std::numeric_limits<std::uint32_t>::max() - number);
      for (std::uint64_t done = 0; done < readable;) {
        if (!TestWorkerActive()) break;
        const std::uint64_t count = std::min(kChunkRecords, readable - done);
        chunk.assign(count * recordBytes, 0);
        const std::uint64_t sector = first + done * p.MftRecordSectors;
        // One bad sector must not cost the whole chunk: records that cannot be read stay zero,
        // which the fix-up check rejects.
        ReadSectorsByUnit(chunk, sector, p.MftRecordSectors);
        for (std::uint64_t i = 0; i < count; ++i) {
          const auto r = static_cast<std::uint32_t>(number + done + i);
          progress.Send(r, MftRecordCount);
          ScanRecord(std::span(chunk).subspan(i * recordBytes, recordBytes), r,
                     sector + i * p.MftRecordSectors, deletedOnly);
        }
        done += count;
      }
      number += records;
      // Records that cannot be visited (a sparse run, past the end of the source) count as
      // done, or the bar would stall there and jump to the end.
      if (readable < records && TestWorkerActive()) {
        progress.Send(std::min<std::uint64_t>(number, std::numeric_limits<std::uint32_t>::max()),
                      MftRecordCount);
      }
      if (number >= std::numeric_limits<std::uint32_t>::max()) break;
    }
  }
  FreeDataRuns(MftRunList);
}

}  // namespace velmora
