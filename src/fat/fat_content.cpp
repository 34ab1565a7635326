#include "fat/fat_content.h"

#include <algorithm>
#include <span>
#include <vector>

#include "fat/fat_scanner.h"
#include "volume/volume_context.h"

namespace velmora {

namespace {

// Consecutive clusters are read together, up to this many bytes a request: a contiguous file
// then moves at the speed of a plain read.
constexpr std::uint64_t kBlockBytes = 256 << 10;

// Writes the item's Size bytes in order, block by block; stops at the first failed write.
bool DeliverFatItem(const VolumeState& volume, const RecoveredItem& item, std::uint64_t blockBytes,
                    OutputSink& sink, ContentGaps* gaps) {
  const PartitionRecord& p = volume.Partition;
  const std::uint64_t size = item.Size;
  const std::uint64_t c = FatClusterBytes(p);
  if (size == 0 || c == 0) return true;

  std::vector<std::uint32_t> chain;
  BuildClusterChain(volume, item.Key, chain);
  // A live file's chain is its own, even when it ends early or loops: what lies past its end on
  // disk belongs to other files and is not read.
  const bool useChain = ChainFitsSize(chain.size(), c, size) || item.IsInUse();

  const std::uint64_t volumeEnd = p.StartSector + p.TotalSectors;
  const std::uint64_t spc = p.SectorsPerCluster;
  // The cluster number of the i-th cluster of the file, or 0 where none can be read.
  auto clusterAt = [&](std::uint64_t i) -> std::uint64_t {
    if (useChain && i >= chain.size()) return 0;
    const std::uint64_t n = useChain ? chain[i] : std::uint64_t{item.Key} + i;
    if (n < 2 || n > 0xFFFFFFFFu) return 0;
    if (FatClusterSector(p, static_cast<std::uint32_t>(n)) + spc > volumeEnd) return 0;
    return n;
  };

  // A size past the volume's is damage: the content then ends at the first cluster the volume
  // cannot supply, instead of going on as zeros.
  const bool oversize = p.TotalSectors != 0 && size > p.TotalSectors * kSectorSize;
  const std::uint64_t needed = (size + c - 1) / c;
  const std::uint64_t perBlock = std::max<std::uint64_t>(1, blockBytes / c);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min(perBlock, needed) * c));
  std::uint64_t done = 0;  // bytes delivered
  std::uint64_t i = 0;     // next cluster index
  while (i < needed) {
    // Gather consecutive readable clusters (or a stretch of unreadable ones) into one block.
    const std::uint64_t first = clusterAt(i);
    std::uint64_t count = 1;
    while (count < perBlock && i + count < needed) {
      const std::uint64_t next = clusterAt(i + count);
      if (first == 0 ? next != 0 : next != first + count) break;
      ++count;
    }
    const std::span<std::uint8_t> bytes(block.data(), static_cast<std::size_t>(count * c));
    const std::uint64_t take = std::min<std::uint64_t>(bytes.size(), size - done);
    if (first == 0) {
      if (gaps) gaps->Add(done, oversize ? size - done : bytes.size());
      if (oversize) break;
      if (!sink.WriteZeros(take)) return false;
    } else {
      volume.ReadContentSectors(bytes, FatClusterSector(p, static_cast<std::uint32_t>(first)), spc,
                                gaps, done);
      if (!sink.Write(bytes.first(static_cast<std::size_t>(take)))) return false;
    }
    done += take;
    i += count;
  }
  if (gaps) gaps->ClipTo(size);
  return true;
}

}  // namespace

bool ChainFitsSize(std::uint64_t chainClusters, std::uint64_t clusterBytes, std::uint64_t size) {
  if (chainClusters == 0) return false;
  const std::uint64_t l = chainClusters * clusterBytes;
  return l - clusterBytes <= size && size <= l;
}

bool CopyFatItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& file,
                 ContentGaps* gaps) {
  return DeliverFatItem(volume, item, kBlockBytes, file, gaps);
}

}  // namespace velmora
