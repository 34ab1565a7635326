// Where a carve searches: the free runs of a volume (or a whole source with no volume we know),
// as absolute sector ranges, and the step at which a file may start (the cluster).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace velmora {

struct SectorRange {
  std::uint64_t First = 0;  // absolute sector
  std::uint64_t Count = 0;
  bool operator==(const SectorRange&) const = default;
};

struct CarveArea {
  std::vector<SectorRange> Ranges;  // ascending, none touching the next
  std::uint64_t StepSectors = 1;    // a file starts at a range's start plus a multiple of this
  std::uint64_t OriginSector = 0;   // the volume's first sector: carved names count from it

  std::uint64_t TotalSectors() const;
  // Adds [first, first + count) after the ranges so far, joining it to the last one it touches.
  void Add(std::uint64_t first, std::uint64_t count);
};

// The free clusters [2, endCluster) of a volume whose cluster `c` starts at
// `clusterSector(c)` (consecutive clusters in consecutive sectors), `clusterSectors` each;
// `free(c)` says whether cluster c is free and no listed file claims it.
CarveArea FreeClusterArea(std::uint64_t originSector, std::uint64_t clusterSectors,
                          std::uint64_t firstCluster, std::uint64_t endCluster,
                          const std::function<std::uint64_t(std::uint64_t)>& clusterSector,
                          const std::function<bool(std::uint64_t)>& free);

// Every sector of a source of `totalSectors`, for a disk or image with no volume we know.
CarveArea WholeSourceArea(std::uint64_t totalSectors);

}  // namespace velmora
