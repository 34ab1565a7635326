// The search of free space for files by their content: at each step of the area a signature
// proposes a format, the format's check finds where the file ends, and each file that checks out
// becomes an item under "Carved files" in the tree.
#pragma once

#include <cstdint>
#include <string>

#include "carving/carve_area.h"
#include "volume/recovered_tree.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

namespace velmora {

// PhotoRec's form: "f" and the start sector counted from the volume's first, at least seven
// digits, then the type ("f0004096.jpg").
std::u16string CarvedFileName(std::uint64_t sectorInVolume, std::string_view type);

// Searches `area` of `volume`'s source and hangs what it finds under a "Carved files" folder of
// the tree's root, one subfolder per type, in the order of their offsets. Reads in large
// sequential requests; reports progress as WM_WORKER_PROGRESS over the area's sectors, and a
// pause holds it and a stop ends it between requests. Returns the number of files carved.
std::uint64_t CarveFiles(const VolumeState& volume, RecoveredTree& tree, const CarveArea& area,
                         WorkerPage& page);

}  // namespace velmora
