// One MFT record as the scanner reads it: fix-ups, the attribute walk and the run list of every
// non-resident attribute, then flags, dates and name, and its data streams, with or without an
// attribute list. Input: the record (1024 bytes), then optionally an extension record (1024 bytes)
// and one cluster (4096 bytes) that attribute lists stored outside the record may use. An input
// longer than 6144 bytes is taken as one record of 4096 bytes instead.
// The volume: 4 KiB clusters, $MFT at clusters 1 to 32 (128 records of 1024 bytes or 32 of 4096),
// the record being number 64 (16 with 4096-byte records) and every other number the extension
// record, and the extra cluster at cluster 40.
#include <algorithm>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "ntfs/data_runs.h"
#include "ntfs/data_streams.h"
#include "ntfs/mft_record.h"
#include "ntfs/record_info.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

using namespace velmora;

namespace {

constexpr std::size_t kClusterBytes = 4096;
constexpr std::size_t kMftRecords = 128;
constexpr std::size_t kExtraCluster = 40;

std::span<const std::uint8_t> Part(const std::uint8_t* data, std::size_t size, std::size_t at,
                                   std::size_t length) {
  if (at >= size) return {};
  return {data + at, std::min(length, size - at)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool large = size > 6144;
  const std::size_t recordBytes = large ? 4096 : 1024;
  const std::uint32_t number = large ? 16 : 64;
  std::vector<std::uint8_t> record(recordBytes, 0);
  const auto own = Part(data, size, 0, recordBytes);
  std::copy(own.begin(), own.end(), record.begin());
  const auto extension = large ? std::span<const std::uint8_t>() : Part(data, size, 1024, 1024);
  const auto extra =
      large ? std::span<const std::uint8_t>() : Part(data, size, 2048, kClusterBytes);

  Recovery recovery;
  // One device for all inputs, rewritten in place: a fresh one per input costs more than the rest.
  static MemoryDevice device(std::vector<std::uint8_t>((kExtraCluster + 1) * kClusterBytes, 0));
  std::vector<std::uint8_t>& volume = device.Bytes();
  std::fill(volume.begin(), volume.end(), 0);
  for (std::size_t n = 0; n < kMftRecords * 1024 / recordBytes; ++n) {
    const auto at = volume.begin() + static_cast<std::ptrdiff_t>(kClusterBytes + n * recordBytes);
    if (n == number) {
      std::copy(own.begin(), own.end(), at);
    } else {
      std::copy(extension.begin(), extension.end(), at);
    }
  }
  std::copy(extra.begin(), extra.end(),
            volume.begin() + static_cast<std::ptrdiff_t>(kExtraCluster * kClusterBytes));
  recovery.VolumeContext.OpenVolumeOn(std::make_unique<fuzz::BorrowedDevice>(device), "fuzz");
  PartitionRecord& p = recovery.VolumeContext.Partition;
  p.FileSystem = FS_NTFS;
  p.SectorsPerCluster = kClusterBytes / 512;
  p.MftRecordSectors = static_cast<std::uint8_t>(recordBytes / 512);
  p.MftCluster = 1;
  p.TotalSectors = (kExtraCluster + 1) * p.SectorsPerCluster;
  recovery.Mft.MftRunList = {
      DataRun{static_cast<std::uint32_t>(kMftRecords * 1024 / kClusterBytes), 1}};

  if (!ApplyFixups(record)) return 0;
  const std::size_t end = RecordBytesInUse(record);
  ForEachAttribute(record, [&](std::size_t at, std::span<const std::uint8_t> attribute) {
    if (at + attribute.size() > end) __builtin_trap();  // the walk stays inside the bytes in use
    if (le8(attribute, kAttrNonResident) == 1) {
      RunList runs = DecodeDataRuns(attribute, le16(attribute, kAttrRunListOffset));
      FreeDataRuns(runs);
    }
    return true;
  });

  recovery.Tree.RootItem = recovery.Tree.NewItem();
  recovery.Tree.RootItem->Key = recovery.Tree.RootItem->ParentKey = 5;
  recovery.Tree.RootItem->Flags = InUse | Folder;
  recovery.Tree.FolderIndex.emplace(5, recovery.Tree.RootItem);
  RecoveredItem* item = recovery.Tree.NewItem();
  item->Key = number;
  const std::uint64_t sector = p.SectorsPerCluster + number * p.MftRecordSectors;
  if (ReadRecordInfo(recovery.Tree, record, item)) {
    ReadAttributeList(NtfsScanContext{recovery.VolumeContext, recovery.Mft, recovery.Tree}, record,
                      item);
    RecoveredItem* folder = recovery.Tree.NewItem();
    folder->Key = number + 1;
    ReadAttributeListName(NtfsScanContext{recovery.VolumeContext, recovery.Mft, recovery.Tree},
                          record, folder);
    recovery.Tree.FreeItem(folder);
  } else {
    AppendSector(item, sector);
    CollectDataStreams(recovery.Tree, record, item);
  }
  // Every stream's records lie where the content readers will look for them.
  for (const RecoveredItem* s = item; s; s = s->NextSibling) {
    for (const std::uint64_t at : s->SectorList) {
      if (at < p.SectorsPerCluster || at >= p.TotalSectors) __builtin_trap();
    }
  }
  recovery.Tree.AttachItem(item);
  recovery.Tree.AdoptOrphanFolders();
  return 0;
}
