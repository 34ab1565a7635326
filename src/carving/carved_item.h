// Carved files in the tree: a file found by its content in free space, with no entry of its own.
// Its content is one contiguous run of the source from its first sector, Size bytes long.
#pragma once

#include <cstdint>

#include "platform/output_file.h"
#include "volume/content_gaps.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

// The name of the folder under the root that holds the carved files, one subfolder per type.
inline constexpr char16_t kCarvedFolderName[] = u"Carved files";
inline constexpr char kCarvedFolderNameUtf8[] = "Carved files";

class RecoveredTree;
// True when the tree's root holds a "Carved files" folder.
bool HasCarvedFiles(const RecoveredTree& tree);

inline bool IsCarvedItem(const RecoveredItem& item) {
  return !item.IsFolder() && item.Condition() == ItemCondition::Carved;
}

// The absolute source sector a carved item starts at. The sector list keeps it plus one, as a
// list holds no sector 0 and a carve of a whole disk may start there.
inline std::uint64_t CarvedStartSector(const RecoveredItem& item) {
  return item.SectorList.empty() ? 0 : item.SectorList.front() - 1;
}
void SetCarvedStartSector(RecoveredItem& item, std::uint64_t sector);
// A carved file in more than one part (a JPEG joined from two): after the start sector, the list
// holds each part as its first sector plus one and its length in bytes.
void AppendCarvedRun(RecoveredItem& item, std::uint64_t sector, std::uint64_t bytes);

// Writes the carved item's Size bytes from its start sector to `sink`; sectors that cannot be
// read or lie past the source come out as zeros, noted in `gaps`. False when a write failed.
bool CopyCarvedItem(const VolumeState& volume, const RecoveredItem& item, OutputSink& sink,
                    ContentGaps* gaps = nullptr);

}  // namespace velmora
