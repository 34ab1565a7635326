/*
 * Builds the sector ranges a carve searches, either by walking a volume's clusters in order and
 * merging free neighbours, or by taking the whole source as one range.
 */
#include "carving/carve_area.h"

namespace velmora {

std::uint64_t CarveArea::TotalSectors() const {
  std::uint64_t total = 0;
  for (const SectorRange& range : Ranges) total += range.Count;
  return total;
}

void CarveArea::Add(std::uint64_t first, std::uint64_t count) {
  if (count == 0) return;
  // Only the last range is compared, so ranges must be added in ascending order: {100, 8} followed
  // by 8 sectors at 108 becomes {100, 16}.
  if (!Ranges.empty() && Ranges.back().First + Ranges.back().Count == first) {
    Ranges.back().Count += count;
    return;
  }
  Ranges.push_back({first, count});
}

CarveArea FreeClusterArea(std::uint64_t originSector, std::uint64_t clusterSectors,
                          std::uint64_t firstCluster, std::uint64_t endCluster,
                          const std::function<std::uint64_t(std::uint64_t)>& clusterSector,
                          const std::function<bool(std::uint64_t)>& free) {
  CarveArea area;
  area.OriginSector = originSector;
  // With a cluster size of 0 nothing would be added and the step would be 0.
  area.StepSectors = clusterSectors == 0 ? 1 : clusterSectors;
  for (std::uint64_t c = firstCluster; c < endCluster; ++c) {
    if (free(c)) area.Add(clusterSector(c), area.StepSectors);
  }
  return area;
}

CarveArea WholeSourceArea(std::uint64_t totalSectors) {
  CarveArea area;
  area.Add(0, totalSectors);
  return area;
}

}  // namespace velmora
