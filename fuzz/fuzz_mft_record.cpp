// One MFT record of 1024 bytes (4096 when the input is longer): fix-ups, the attribute walk and
// the run list of every non-resident attribute, then the record as the scanner reads it: flags,
// dates and name, and its data streams, with or without an attribute list. The record also lies,
// four copies to the cluster, at cluster 1 of a small volume whose $MFT is that one cluster, so
// attribute-list entries and non-resident lists lead back to it.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> record(size > 1024 ? 4096 : 1024, 0);
  std::copy(data, data + std::min(size, record.size()), record.begin());

  fuzz::ResetEngine();
  constexpr std::size_t kClusterBytes = 4096;
  std::vector<std::uint8_t> volume(4 * kClusterBytes, 0);
  for (std::size_t at = kClusterBytes; at < 2 * kClusterBytes; at += record.size()) {
    std::copy(record.begin(), record.end(), volume.begin() + static_cast<std::ptrdiff_t>(at));
  }
  OpenVolumeOn(std::make_unique<MemoryDevice>(std::move(volume)), "fuzz");
  PartitionRecord& p = VolumeContext.Partition;
  p.FileSystem = FS_NTFS;
  p.SectorsPerCluster = kClusterBytes / 512;
  p.MftRecordSectors = static_cast<std::uint8_t>(record.size() / 512);
  p.MftCluster = 1;
  MftRunList = {DataRun{1, 1}};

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

  RootItem = NewItem();
  RootItem->Key = RootItem->ParentKey = 5;
  RootItem->Flags = InUse | Folder;
  FolderIndex.emplace(5, RootItem);
  RecoveredItem* item = NewItem();
  item->Key = 64;
  if (ReadRecordInfo(record, item)) {
    ReadAttributeList(record, item);
    ReadAttributeListName(record, item);
  } else {
    AppendSector(item, p.SectorsPerCluster);
    CollectDataStreams(record, item);
  }
  AttachItem(item);
  AdoptOrphanFolders();
  fuzz::ResetEngine();
  return 0;
}
