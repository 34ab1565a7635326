#include "exfat/exfat_content.h"

#include <algorithm>
#include <vector>

#include "exfat/exfat_layout.h"

namespace velmora {

namespace {

// Consecutive clusters are read together, up to this many bytes a request.
constexpr std::uint64_t kBlockBytes = 4 << 20;

}  // namespace

bool CopyExfatItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& sink,
                   ContentGaps* gaps) {
  const PartitionRecord& p = volume.Partition;
  const std::uint64_t size = item.Size;
  const std::uint64_t c = ExfatClusterBytes(p);
  if (size == 0 || c == 0) return true;
  const std::uint64_t valid =
      item.SectorList.empty() ? size : std::min(item.SectorList.front(), size);
  const std::uint64_t needed = (valid + c - 1) / c;
  const std::uint64_t end = ExfatClusterEnd(volume);

  // A size past the volume's is damage: the content then ends at the first cluster the volume
  // cannot supply, instead of going on as zeros.
  const bool oversize = size > p.TotalSectors * kSectorSize;
  // The runs of clusters the content lies in, as the scan chose them.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
  const auto add = [&](std::uint64_t cluster) {
    if (!runs.empty() && runs.back().first + runs.back().second == cluster) {
      ++runs.back().second;
    } else {
      runs.emplace_back(cluster, 1);
    }
  };
  if ((item.Flags & kExfatFreeClusters) != 0) {
    const std::vector<std::uint64_t> list = item.SectorList;
    for (std::size_t k = 1; k + 1 < list.size(); k += 2) runs.emplace_back(list[k], list[k + 1]);
  } else if ((item.Flags & kExfatContiguous) != 0) {
    if (item.Key >= 2) runs.emplace_back(item.Key, needed);
  } else {
    ExfatFatReader fat(volume);
    for (const std::uint32_t n : FollowExfatChain(fat, p, item.Key, needed).Clusters) add(n);
  }
  // The cluster holding the i-th cluster of the content, or 0 where none can be read.
  std::size_t runIndex = 0;
  std::uint64_t runStart = 0;  // content cluster index where runs[runIndex] begins
  auto clusterAt = [&](std::uint64_t i) -> std::uint64_t {
    while (runIndex < runs.size() && i >= runStart + runs[runIndex].second) {
      runStart += runs[runIndex].second;
      ++runIndex;
    }
    if (runIndex >= runs.size()) return 0;
    const std::uint64_t n = runs[runIndex].first + (i - runStart);
    return n >= 2 && n < end ? n : 0;
  };

  const std::uint64_t perBlock = std::max<std::uint64_t>(1, kBlockBytes / c);
  std::vector<std::uint8_t> block(
      static_cast<std::size_t>(std::min(perBlock, std::max<std::uint64_t>(needed, 1)) * c));
  std::uint64_t done = 0;
  std::uint64_t i = 0;
  while (i < needed) {
    const std::uint64_t first = clusterAt(i);
    std::uint64_t count = 1;
    while (count < perBlock && i + count < needed) {
      const std::uint64_t next = clusterAt(i + count);
      if (first == 0 ? next != 0 : next != first + count) break;
      ++count;
    }
    const std::span<std::uint8_t> bytes(block.data(), static_cast<std::size_t>(count * c));
    const std::uint64_t take = std::min<std::uint64_t>(bytes.size(), valid - done);
    if (first == 0) {
      if (gaps) gaps->Add(done, oversize ? size - done : take);
      if (oversize) return true;
      if (!sink.WriteZeros(take)) return false;
    } else {
      volume.ReadContentSectors(bytes, ExfatClusterSector(p, first), p.SectorsPerCluster, gaps,
                                done);
      if (!sink.Write(bytes.first(static_cast<std::size_t>(take)))) return false;
    }
    done += take;
    i += count;
  }
  if (gaps) gaps->ClipTo(valid);
  // Never written: zeros, whatever the clusters hold.
  if (oversize) return true;
  if (done < size && !sink.WriteZeros(size - done)) return false;
  return true;
}

}  // namespace velmora
