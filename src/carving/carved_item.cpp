#include "carving/carved_item.h"

#include <algorithm>
#include <vector>

#include "volume/recovered_tree.h"

namespace velmora {

bool HasCarvedFiles(const RecoveredTree& tree) {
  if (!tree.RootItem) return false;
  for (const RecoveredItem* item = tree.RootItem->FirstChild; item; item = item->NextSibling) {
    if (item->IsFolder() && item->Name == std::u16string_view(kCarvedFolderName)) return true;
  }
  return false;
}

void SetCarvedStartSector(RecoveredItem& item, std::uint64_t sector) {
  item.SectorList.clear();
  item.SectorList.push_back(sector + 1);
}

bool CopyCarvedItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& sink,
                    ContentGaps* gaps) {
  constexpr std::uint64_t kBlockBytes = std::uint64_t{1} << 20;
  // One bad sector then costs its own 4 KiB, not the whole block.
  constexpr std::uint64_t kUnitSectors = 8;
  std::vector<std::uint8_t> block;
  const std::uint64_t first = CarvedStartSector(item);
  for (std::uint64_t done = 0; done < item.Size;) {
    const std::uint64_t take = std::min(kBlockBytes, item.Size - done);
    block.assign(static_cast<std::size_t>((take + kSectorSize - 1) / kSectorSize * kSectorSize), 0);
    volume.ReadContentSectors(block, first + done / kSectorSize, kUnitSectors, gaps, done);
    if (!sink.Write(std::span(block).first(static_cast<std::size_t>(take)))) return false;
    done += take;
  }
  return true;
}

}  // namespace velmora
