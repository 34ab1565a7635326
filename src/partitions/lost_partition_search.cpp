/*
 * Walks a disk cylinder by cylinder, reads the sectors where a boot sector may lie and collects
 * the volumes they reveal. For each cylinder the sweep plans its probes, groups near ones into
 * shared reads and hands every sector that could be read to the boot-sector test. An accepted
 * volume joins the list unless it duplicates one already there.
 */
#include "partitions/lost_partition_search.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "partitions/found_volume.h"
#include "partitions/lost_partition_list.h"
#include "partitions/probe_plan.h"
#include "platform/disk_geometry.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

// Probes this close share one read: a few extra sectors cost less than another request.
constexpr std::uint64_t kMaxReadGap = 8;

// The first record of a volume stays and later copies are dropped, so the probe that reveals a
// volume first fixes its place in the list.
void Record(LostPartitions& list, const PartitionRecord& found) {
  for (const PartitionRecord& known : list) {
    if (IsDuplicateVolume(found, known)) return;
  }
  list.push_back(found);
}

void TestProbe(LostPartitions& list, std::span<const std::uint8_t> sector, const Probe& probe) {
  if (auto found = FoundVolume(BootSector(sector.first<512>()), probe)) Record(list, *found);
}

// Reads one group of probes with a single request; if that fails, sector by sector, so that one
// bad sector hides only itself.
void ReadProbes(const VolumeState& disk, LostPartitions& list, const ProbeRead& read,
                std::vector<std::uint8_t>& buffer) {
  buffer.assign(read.SectorCount * kSectorSize, 0);
  if (disk.ReadSectors(buffer, read.FirstSector)) {
    for (const Probe& probe : read.Probes) {
      // Cannot go below zero, because grouping only adds probes at or after the read's start. In a
      // read starting at sector 63, the probe at 69 lies at byte 6 x 512 = 3072.
      const std::size_t at = (probe.Sector - read.FirstSector) * kSectorSize;
      TestProbe(list, std::span<const std::uint8_t>(buffer).subspan(at, kSectorSize), probe);
    }
    return;
  }
  std::array<std::uint8_t, kSectorSize> one{};
  // No probe carries this number, as those at or past the disk's end are gone, so the first one is
  // read.
  std::uint64_t lastRead = ~std::uint64_t{0};
  bool lastOk = false;
  for (const Probe& probe : read.Probes) {
    // Two roles can fall on one sector, such as a cylinder start on a 1 MiB boundary; the second
    // reuses the bytes and the outcome of the first read.
    if (probe.Sector != lastRead) {
      one.fill(0);
      lastOk = disk.ReadSectors(one, probe.Sector);
      lastRead = probe.Sector;
    }
    if (lastOk) TestProbe(list, one, probe);
  }
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> SearchProgressValues(std::uint64_t sector,
                                                             std::uint64_t total) {
  // A total of 2^33 needs a shift of 2, since 2^32 is still one too large; sector 2^32 then yields
  // 2^30 of 2^31.
  int shift = 0;
  while ((total >> shift) > 0xFFFFFFFFu) ++shift;
  return {static_cast<std::uint32_t>(sector >> shift), static_cast<std::uint32_t>(total >> shift)};
}

void SearchLostPartitions(const VolumeState& disk, LostPartitions& LostPartitionList,
                          WorkerPage& progressWindow, std::uint32_t heads) {
  FreeLostPartitions(LostPartitionList);
  const std::uint64_t total = disk.Partition.TotalSectors;
  if (total == 0) return;
  const std::uint64_t cylinder = 63 * std::uint64_t{heads == 0 ? kDefaultHeads : heads};
  std::vector<std::uint8_t> buffer;
  for (std::uint64_t s = 0; s < total && progressWindow.TestWorkerActive() != 0; s += cylinder) {
    const auto [done, all] = SearchProgressValues(s, total);
    progressWindow.SendMessage(WM_SEARCH_PROGRESS, done, all);
    std::vector<Probe> probes = CylinderProbes(s, cylinder, total);
    // Probes past the end of the disk could only fail to read.
    std::erase_if(probes, [&](const Probe& p) { return p.Sector >= total; });
    for (const ProbeRead& read : GroupProbeReads(probes, kMaxReadGap))
      ReadProbes(disk, LostPartitionList, read, buffer);
  }
}

}  // namespace velmora
