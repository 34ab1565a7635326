/*
 * Keeps a carved file's place on the source in its item's sector list and copies the content back
 * out from there. The list starts with the start sector plus one; a file in parts has pairs of
 * sector plus one and byte length after it. CopyCarvedItem chooses by the list's length: more than
 * one entry means parts, otherwise the file is a single run of Size bytes.
 */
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
  // Clearing also drops the parts, so the start sector must be set before AppendCarvedRun is
  // called.
  item.SectorList.clear();
  item.SectorList.push_back(sector + 1);
}

void AppendCarvedRun(RecoveredItem& item, std::uint64_t sector, std::uint64_t bytes) {
  item.SectorList.push_back(sector + 1);
  item.SectorList.push_back(bytes);
}

namespace {

// Writes `bytes` from `first` on, block by block; `done` is where they go in the file.
bool CopyRun(const VolumeState& volume, std::uint64_t first, std::uint64_t bytes,
             std::uint64_t done, OutputSink& sink, ContentGaps* gaps,
             std::vector<std::uint8_t>& block) {
  constexpr std::uint64_t kBlockBytes = std::uint64_t{1} << 20;
  // One bad sector then costs its own 4 KiB, not the whole block.
  constexpr std::uint64_t kUnitSectors = 8;
  for (std::uint64_t at = 0; at < bytes;) {
    const std::uint64_t take = std::min(kBlockBytes, bytes - at);
    // Reads cover whole sectors, so the size is rounded up: with 512-byte sectors, 1000 bytes need
    // a block of 1024, of which 1000 are written.
    block.assign(static_cast<std::size_t>((take + kSectorSize - 1) / kSectorSize * kSectorSize), 0);
    volume.ReadContentSectors(block, first + at / kSectorSize, kUnitSectors, gaps, done + at);
    if (!sink.Write(std::span(block).first(static_cast<std::size_t>(take)))) return false;
    at += take;
  }
  return true;
}

}  // namespace

bool CopyCarvedItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& sink,
                    ContentGaps* gaps) {
  std::vector<std::uint8_t> block;
  if (item.SectorList.size() > 1) {
    const std::vector<std::uint64_t> list = item.SectorList;
    std::uint64_t done = 0;
    // Starts at 1 to pass over the start sector. The item's size caps the parts: for Size 1000,
    // parts of 600 and 600 bytes give 600 and 400.
    for (std::size_t i = 1; i + 1 < list.size() && done < item.Size; i += 2) {
      const std::uint64_t bytes = std::min(list[i + 1], item.Size - done);
      if (!CopyRun(volume, list[i] - 1, bytes, done, sink, gaps, block)) return false;
      done += bytes;
    }
    // Parts that add up to less than Size are filled out with zeros, so the output keeps its full
    // length.
    return done == item.Size || sink.WriteZeros(item.Size - done);
  }
  return CopyRun(volume, CarvedStartSector(item), item.Size, 0, sink, gaps, block);
}

}  // namespace velmora
