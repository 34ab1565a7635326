// The volume's $Bitmap, read once per scan, and the condition of a deleted file's streams that
// it tells: whether the clusters of their runs are still free.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ntfs/data_runs.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

class ClusterBitmap {
 public:
  // Reads $Bitmap (record 6) in large requests; empty when it cannot be found or read, and then
  // every judgement is "unknown".
  void Load(const VolumeState& volume, const MftLayout& mft);
  bool Loaded() const { return !bits_.empty(); }

  // The condition of the $DATA attribute `attributeId` of a fixed-up base record: resident data
  // is intact; otherwise from the bits of its non-sparse runs.
  ItemCondition Judge(std::span<const std::uint8_t> record, std::uint16_t attributeId) const;
  // True when the bitmap holds `cluster`, could be read there, and gives it as free.
  bool ClusterFree(std::uint64_t cluster) const {
    bool unknown = false;
    return !AnyTaken(cluster, 1, unknown) && !unknown;
  }

 private:
  // Set bits in clusters [first, first + count); none for clusters the bitmap does not hold.
  bool AnyTaken(std::uint64_t first, std::uint64_t count, bool& unknown) const;

  std::vector<std::uint8_t> bits_;
  std::vector<bool> readable_;  // per request of kRequestBytes
};

}  // namespace velmora
