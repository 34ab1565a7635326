#include "partitions/probe_plan.h"

#include <algorithm>

namespace velmora {

std::vector<Probe> CylinderProbes(std::uint64_t start, std::uint64_t length,
                                  std::uint64_t diskSectors) {
  // Tried in this order: with one head, s + 63 and s + 69 come before the cylinder's last two
  // sectors, and the order decides how found volumes are numbered.
  const std::vector<Probe> cylinder = {
      {start, ProbeRole::CylinderStart},
      {start + 6, ProbeRole::CylinderStartBackup},
      {start + 63, ProbeRole::TrackStart},
      {start + 69, ProbeRole::TrackStartBackup},
      {start + length - 2, ProbeRole::CylinderEndSecond},
      {start + length - 1, ProbeRole::CylinderEndLast},
  };
  const std::uint64_t end = start + length;
  const auto inCylinder = [&](std::uint64_t sector) {
    return sector >= start && sector < end && sector < diskSectors;
  };
  // Boundaries b whose b + 12, b + 6, b or b - 1 can lie in [start, end), in sector order.
  std::vector<Probe> aligned;
  std::uint64_t b = start < 12 ? 0 : start - 12;
  b = (b + kAlignmentSectors - 1) / kAlignmentSectors * kAlignmentSectors;
  for (; b <= end; b += kAlignmentSectors) {
    if (b > 0 && inCylinder(b - 1)) aligned.push_back({b - 1, ProbeRole::AlignedNtfsBackup});
    if (inCylinder(b)) aligned.push_back({b, ProbeRole::AlignedStart});
    if (inCylinder(b + 6)) aligned.push_back({b + 6, ProbeRole::AlignedFat32Backup});
    if (inCylinder(b + 12)) aligned.push_back({b + 12, ProbeRole::AlignedExfatBackup});
  }
  // Each boundary probe goes in before the first cylinder probe above it; on a shared sector
  // the cylinder probe is tried first.
  std::vector<Probe> probes;
  probes.reserve(cylinder.size() + aligned.size());
  auto next = aligned.begin();
  for (const Probe& probe : cylinder) {
    for (; next != aligned.end() && next->Sector < probe.Sector; ++next) probes.push_back(*next);
    probes.push_back(probe);
  }
  probes.insert(probes.end(), next, aligned.end());
  return probes;
}

std::vector<ProbeRead> GroupProbeReads(const std::vector<Probe>& probes, std::uint64_t maxGap) {
  std::vector<ProbeRead> reads;
  for (const Probe& probe : probes) {
    if (!reads.empty()) {
      ProbeRead& last = reads.back();
      const std::uint64_t lastEnd = last.FirstSector + last.SectorCount;
      if (probe.Sector >= last.FirstSector && probe.Sector <= lastEnd + maxGap) {
        last.SectorCount = std::max(lastEnd, probe.Sector + 1) - last.FirstSector;
        last.Probes.push_back(probe);
        continue;
      }
    }
    reads.push_back({probe.Sector, 1, {probe}});
  }
  return reads;
}

}  // namespace velmora
