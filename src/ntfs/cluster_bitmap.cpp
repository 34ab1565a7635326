/*
 * Loads the volume's cluster bitmap into memory and judges from it whether a deleted file's
 * clusters have been taken again. Load follows the runs of the bitmap's own $DATA, reading in
 * large requests and noting in `readable_` which stretches failed. Judge walks a stream's runs and
 * asks AnyTaken about each, so Load must come first for non-resident data to get anything but
 * Unknown. A cluster outside the bitmap or in a failed stretch counts as unknown, not as free.
 */
#include "ntfs/cluster_bitmap.h"

#include <algorithm>

#include "ntfs/data_runs.h"
#include "ntfs/mft_record.h"
#include "volume/little_endian.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

constexpr std::uint32_t kBitmapRecord = 6;
constexpr std::uint64_t kRequestBytes = std::uint64_t{1} << 20;

// The $DATA attribute with id `id`; with `unnamed`, the first unnamed one whatever its id.
std::span<const std::uint8_t> FindData(std::span<const std::uint8_t> record, bool unnamed,
                                       std::uint16_t id) {
  std::span<const std::uint8_t> found;
  ForEachAttribute(record, [&](std::size_t, std::span<const std::uint8_t> attribute) {
    if (le32(attribute, kAttrType) != kAttrData) return true;
    if (unnamed ? le8(attribute, kAttrNameLength) != 0 : le16(attribute, kAttrId) != id)
      return true;
    found = attribute;
    return false;
  });
  return found;
}

}  // namespace

void ClusterBitmap::Load(const VolumeState& volume, const MftLayout& mft) {
  bits_.clear();
  readable_.clear();
  const PartitionRecord& p = volume.Partition;
  const auto sector = LocateMftRecord(volume, mft, kBitmapRecord);
  std::vector<std::uint8_t> record;
  if (!sector || p.SectorsPerCluster == 0 || !ReadMftRecord(volume, *sector, record)) return;
  const auto data = FindData(record, true, 0);
  if (data.empty() || le8(data, kAttrNonResident) != 1) return;
  RunList runs = DecodeDataRuns(data, le16(data, kAttrRunListOffset));
  // One bit a cluster of the volume: no more is needed, whatever a damaged size says.
  const std::uint64_t volumeClusters = p.TotalSectors / p.SectorsPerCluster;
  // Rounded up to whole bytes: 1001 clusters need 126 bytes, not 125.
  const std::uint64_t wanted = std::min(le64(data, kAttrDataSize), (volumeClusters + 7) / 8);
  const std::uint64_t clusterBytes = std::uint64_t{p.SectorsPerCluster} * kSectorSize;
  std::uint64_t allocated = 0;
  for (const DataRun& run : runs) allocated += run.ClusterCount * clusterBytes;
  // Cut to what the runs cover, so each byte kept is visited by the loop below and gets an entry
  // in `readable_`.
  bits_.assign(static_cast<std::size_t>(std::min(wanted, allocated)), 0);
  // Request by request within each run: a run is contiguous on the volume.
  std::uint64_t at = 0;
  for (const DataRun& run : runs) {
    const std::uint64_t runBytes = run.ClusterCount * clusterBytes;
    for (std::uint64_t done = 0; done < runBytes && at < bits_.size();) {
      const std::uint64_t take = std::min({kRequestBytes, runBytes - done, bits_.size() - at});
      const auto part =
          std::span(bits_).subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(take));
      // A sparse run has no sectors to read, so its part of the bitmap is marked unreadable like a
      // failed read.
      const bool ok = run.Lcn != 0 &&
                      volume.ReadSectors(
                          part, run.Lcn * p.SectorsPerCluster + p.StartSector + done / kSectorSize);
      // Requests never straddle a request boundary of readable_, which is per kRequestBytes of
      // bitmap; a run boundary inside one marks the whole request by its worst part.
      const auto first = static_cast<std::size_t>(at / kRequestBytes);
      const auto last = static_cast<std::size_t>((at + take - 1) / kRequestBytes);
      // New entries start as readable; an entry already set to false by an earlier part stays
      // false.
      if (readable_.size() <= last) readable_.resize(last + 1, true);
      if (!ok) {
        for (std::size_t i = first; i <= last; ++i) readable_[i] = false;
      }
      done += take;
      at += take;
    }
  }
  FreeDataRuns(runs);
}

bool ClusterBitmap::AnyTaken(std::uint64_t first, std::uint64_t count, bool& unknown) const {
  const std::uint64_t end = first + count;
  // The second test catches a `first + count` that wrapped past 64 bits and would look small.
  if (end > std::uint64_t{bits_.size()} * 8 || end < first) {
    unknown = true;
    return false;
  }
  std::uint64_t c = first;
  while (c < end) {
    const std::uint64_t byte = c / 8;
    if (!readable_[static_cast<std::size_t>(byte / kRequestBytes)]) {
      unknown = true;
      return false;
    }
    // Whole bytes are tested at once. For clusters 5 to 24, 5 to 7 go bit by bit, 8 to 23 as two
    // bytes, and 24 as a single bit.
    if (c % 8 == 0 && end - c >= 8) {
      if (bits_[static_cast<std::size_t>(byte)] != 0) return true;
      c += 8;
      continue;
    }
    if ((bits_[static_cast<std::size_t>(byte)] >> (c % 8)) & 1) return true;
    ++c;
  }
  return false;
}

ItemCondition ClusterBitmap::Judge(std::span<const std::uint8_t> record,
                                   std::uint16_t attributeId) const {
  const auto data = FindData(record, false, attributeId);
  if (data.empty()) return ItemCondition::Unknown;
  if (le8(data, kAttrNonResident) != 1) return ItemCondition::Intact;
  if (!Loaded()) return ItemCondition::Unknown;
  ItemCondition condition = ItemCondition::Intact;
  bool first = true;
  bool unknown = false;
  ForEachDataRun(data, le16(data, kAttrRunListOffset), [&](const DataRun& run) {
    if (run.Lcn == 0) return true;  // sparse: nothing on the volume to lose
    if (first) {
      first = false;
      // The first cluster is asked about on its own because losing the start of the stream means
      // Overwritten, while a taken cluster anywhere later means only Partial.
      if (AnyTaken(run.Lcn, 1, unknown)) {
        condition = ItemCondition::Overwritten;
        return false;
      }
      if (!unknown && run.ClusterCount > 1 &&
          AnyTaken(run.Lcn + 1, run.ClusterCount - 1, unknown)) {
        condition = ItemCondition::Partial;
        return false;
      }
    } else if (AnyTaken(run.Lcn, run.ClusterCount, unknown)) {
      condition = ItemCondition::Partial;
      return false;
    }
    // Stops at the first unknown cluster, so a taken one further on no longer counts and the
    // result is Unknown.
    return !unknown;
  });
  return unknown ? ItemCondition::Unknown : condition;
}

}  // namespace velmora
