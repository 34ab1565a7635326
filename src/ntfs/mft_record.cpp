#include "ntfs/mft_record.h"

#include <algorithm>
#include <vector>

#include "ntfs/data_runs.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

void PutLe16(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v) {
  b[off] = static_cast<std::uint8_t>(v);
  b[off + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::size_t RecordBytesInUse(std::span<const std::uint8_t> record) {
  const std::uint32_t inUse = le32(record, kRecordBytesInUse);
  return inUse < record.size() ? inUse : record.size();
}

bool ApplyFixups(std::span<std::uint8_t> record) {
  if (record.size() < 0x40 || record[0] != 'F' || record[1] != 'I' || record[2] != 'L' ||
      record[3] != 'E') {
    return false;
  }
  const std::uint16_t usa = le16(record, kRecordUsaOffset);
  if (usa == 0 || usa > 0x30) return false;
  // The attributes follow the sequence array, which grows with the record: 0x48 on a 4 KiB one.
  const std::uint16_t entries = le16(record, kRecordUsaCount);
  // The entry count is capped by the record size, so a corrupt one cannot raise the limit far. An
  // array at 0x30 with 9 entries ends at 48 + 18 = 66, rounded up to 72.
  const std::size_t arrayEnd =
      (usa + 2 * std::min<std::size_t>(entries, record.size() / kSectorSize + 1) + 7) / 8 * 8;
  const std::uint16_t firstAttribute = le16(record, kRecordFirstAttribute);
  if (firstAttribute == 0 || firstAttribute > std::max<std::size_t>(0x3C, arrayEnd)) return false;
  const std::uint32_t inUse = le32(record, kRecordBytesInUse);
  // Below 8, the subtractions in the next check would wrap around.
  if (inUse < 8 || inUse > record.size()) return false;
  if (le32(record, inUse - 4) != kAttrEnd && le32(record, inUse - 8) != kAttrEnd) return false;
  const std::uint16_t sequence = le16(record, usa);
  const std::uint32_t allocated = le32(record, kRecordBytesAllocated);
  // Formatters protect every 512 bytes, also on volumes with larger sectors; a record whose
  // sequence array has one entry per larger sector is protected at that stride instead.
  std::size_t stride = kSectorSize;
  // A 4096-byte record with 2 entries matches at 4096 (one block); with 9 entries nothing matches
  // and the stride stays 512.
  for (std::size_t s = 1024; s <= 4096; s *= 2) {
    if (entries > 1 && record.size() % s == 0 && record.size() / s == entries - 1u) stride = s;
  }
  for (std::size_t i = 0; i * stride < allocated && (i + 1) * stride <= record.size(); ++i) {
    const std::size_t tail = (i + 1) * stride - 2;
    // A tail without the sequence number means the block was not written with the rest. Earlier
    // blocks are already patched by then, so a rejected buffer may be half converted.
    if (le16(record, tail) != sequence) return false;
    const std::size_t entry = usa + 2 + 2 * i;
    if (entry + 2 > record.size()) return false;
    PutLe16(record, tail, le16(record, entry));
  }
  return true;
}

bool ReadMftRecord(const VolumeState& volume, std::uint64_t sector,
                   std::vector<std::uint8_t>& record) {
  record.assign(std::size_t{volume.Partition.MftRecordSectors} * kSectorSize, 0);
  volume.ReadSectors(record, sector);  // a failed read leaves zeros, which the fix-ups reject
  return ApplyFixups(record);
}

bool PrepareMft(const VolumeState& volume, MftLayout& mft) {
  const PartitionRecord& p = volume.Partition;
  FreeDataRuns(mft.MftRunList);
  mft.MftRecordCount = 0;
  mft.Damage = {};
  if (p.MftRecordSectors == 0 || p.SectorsPerCluster == 0) return false;
  std::vector<std::uint8_t> record;
  if (!ReadMftRecord(volume, p.MftCluster * p.SectorsPerCluster + p.StartSector, record) &&
      !ReadMftRecord(volume, p.MftMirrorCluster * p.SectorsPerCluster + p.StartSector, record)) {
    return false;
  }
  ForEachAttribute(record, [&](std::size_t, std::span<const std::uint8_t> attribute) {
    const std::uint32_t type = le32(attribute, kAttrType);
    if (type == 0 || type > kAttrData) return false;
    if (type != kAttrData) return true;
    const std::uint64_t lastVcn = le32(attribute, kAttrLastVcn);
    mft.MftRecordCount =
        static_cast<std::uint32_t>((lastVcn + 1) * p.SectorsPerCluster / p.MftRecordSectors);
    mft.MftRunList = DecodeDataRuns(attribute, le16(attribute, kAttrRunListOffset));
    return false;
  });
  return !mft.MftRunList.empty();
}

std::optional<std::uint64_t> LocateMftRecord(const VolumeState& volume, const MftLayout& mft,
                                             std::uint32_t number) {
  const PartitionRecord& p = volume.Partition;
  if (p.MftRecordSectors == 0) return std::nullopt;
  std::uint64_t first = 0;
  for (const DataRun& run : mft.MftRunList) {
    const std::uint64_t count =
        std::uint64_t{run.ClusterCount} * p.SectorsPerCluster / p.MftRecordSectors;
    if (number >= first && number < first + count) {
      return (number - first) * p.MftRecordSectors + run.Lcn * p.SectorsPerCluster + p.StartSector;
    }
    first += count;
  }
  return std::nullopt;
}

}  // namespace velmora
