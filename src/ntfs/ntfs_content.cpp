#include "ntfs/ntfs_content.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "ntfs/data_runs.h"
#include "ntfs/mft_record.h"
#include "ntfs/run_content.h"
#include "volume/little_endian.h"

namespace velmora {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The attribute's name as raw bytes (empty for the unnamed $DATA); names only compare.
Bytes AttributeName(Bytes attribute) {
  const std::size_t at = le16(attribute, kAttrNameOffset);
  const std::size_t length = std::size_t{le8(attribute, kAttrNameLength)} * 2;
  if (length == 0 || at > attribute.size() || attribute.size() - at < length) return {};
  return attribute.subspan(at, length);
}

bool SameName(Bytes a, Bytes b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

// The stream as the records describe it.
struct Stream {
  std::optional<std::vector<std::uint8_t>> Resident;  // the value of a resident stream
  RunList Runs;                                       // all extents, in VCN order
  std::uint64_t DataSize = 0;                         // from the extent at VCN 0
  std::uint64_t InitializedSize = 0;
  bool Compressed = false;
  bool Found = false;
};

struct Extent {
  std::uint64_t FirstVcn = 0;
  RunList Runs;
};

// Joins the extents in VCN order; a gap between two becomes a hole, an extent that overlaps
// the ones before is left out.
RunList JoinExtents(std::vector<Extent>& extents) {
  std::sort(extents.begin(), extents.end(),
            [](const Extent& a, const Extent& b) { return a.FirstVcn < b.FirstVcn; });
  RunList runs;
  std::uint64_t next = 0;  // the VCN the next extent should start at
  for (Extent& e : extents) {
    if (e.FirstVcn < next) continue;
    for (std::uint64_t gap = e.FirstVcn - next; gap > 0;) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(gap, 0xFFFFFFFFu));
      runs.push_back(DataRun{n, 0});
      gap -= n;
    }
    next = e.FirstVcn;
    for (const DataRun& run : e.Runs) {
      runs.push_back(run);
      next += run.ClusterCount;
    }
  }
  return runs;
}

// Reads the item's records and gathers its stream. False when a record could not be read or
// was rejected; the stream then holds what the records before it gave.
bool GatherStream(const VolumeState& volume, const RecoveredItem& item, Stream& stream) {
  std::vector<std::vector<std::uint8_t>> records;
  std::vector<std::uint64_t> visited;
  bool ok = true;
  for (const std::uint64_t sector : item.SectorList) {
    if (sector == 0) break;
    if (std::find(visited.begin(), visited.end(), sector) != visited.end()) continue;
    visited.push_back(sector);
    std::vector<std::uint8_t> record;
    if (!ReadMftRecord(volume, sector, record)) {
      ok = false;
      break;
    }
    records.push_back(std::move(record));
  }

  // The attribute the item names; its name then picks the stream's other extents. Ids are only
  // unique within a record, so among several matches the one starting the stream wins.
  Bytes anchor;
  for (const auto& record : records) {
    ForEachAttribute(record, [&](std::size_t, Bytes attribute) {
      if (le32(attribute, kAttrType) != kAttrData ||
          le16(attribute, kAttrId) != item.DataAttributeId) {
        return true;
      }
      const bool starts =
          le8(attribute, kAttrNonResident) != 1 || le64(attribute, kAttrFirstVcn) == 0;
      if (anchor.empty() || starts) anchor = attribute;
      return !starts;
    });
    if (!anchor.empty() &&
        (le8(anchor, kAttrNonResident) != 1 || le64(anchor, kAttrFirstVcn) == 0)) {
      break;
    }
  }
  if (anchor.empty()) return ok;
  stream.Found = true;

  if (le8(anchor, kAttrNonResident) != 1) {
    const std::size_t at = le16(anchor, kAttrValueOffset);
    const std::size_t length = le32(anchor, kAttrValueLength);
    std::vector<std::uint8_t> value;
    if (at <= anchor.size()) {
      const auto v = anchor.subspan(at, std::min(length, anchor.size() - at));
      value.assign(v.begin(), v.end());
    }
    stream.Resident = std::move(value);
    return ok;
  }

  const Bytes name = AttributeName(anchor);
  std::vector<Extent> extents;
  for (const auto& record : records) {
    ForEachAttribute(record, [&](std::size_t, Bytes attribute) {
      if (le32(attribute, kAttrType) != kAttrData || le8(attribute, kAttrNonResident) != 1 ||
          !SameName(AttributeName(attribute), name)) {
        return true;
      }
      Extent e;
      e.FirstVcn = le64(attribute, kAttrFirstVcn);
      if (e.FirstVcn == 0) {
        stream.DataSize = le64(attribute, kAttrDataSize);
        stream.InitializedSize = le64(attribute, kAttrInitializedSize);
        stream.Compressed = (le16(attribute, kAttrFlags) & kAttrFlagCompressed) != 0;
      }
      e.Runs = DecodeDataRuns(attribute, le16(attribute, kAttrRunListOffset));
      for (const Extent& seen : extents) {
        if (seen.FirstVcn == e.FirstVcn) return true;  // the same extent met twice
      }
      extents.push_back(std::move(e));
      return true;
    });
  }
  stream.Runs = JoinExtents(extents);
  return ok;
}

}  // namespace

RunList NtfsItemRuns(const VolumeState& volume, const RecoveredItem& item) {
  Stream stream;
  GatherStream(volume, item, stream);
  if (!stream.Found || stream.Resident) return {};
  return stream.Runs;
}

bool CopyNtfsItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& file,
                  ContentGaps* gaps) {
  Stream stream;
  const bool ok = GatherStream(volume, item, stream);
  if (!stream.Found) return ok;
  if (stream.Resident) {
    if (stream.Resident->empty()) return ok;
    return file.Write(*stream.Resident) && ok;
  }
  // A saved file of a stream that was never written stays empty; the preview shows its zeros.
  if ((file.IsPreview() ? stream.DataSize : stream.InitializedSize) == 0) return ok;
  return WriteDataRuns(volume, stream.Runs, item.Size, file,
                       StreamLayout{stream.Compressed, stream.InitializedSize}, gaps) &&
         ok;
}

}  // namespace velmora
