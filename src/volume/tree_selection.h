// The data side of ticking items: CheckMark spreading down and up, and the selection counters.
#pragma once

#include <cstdint>

#include "volume/recovered_item.h"

namespace velmora {

// Gives `item` and all its descendants `mark`; then every ancestor gets 1 when it has a ticked
// child and 0 otherwise, from the item's parent up to the root.
void SetCheckMark(RecoveredItem* item, std::uint8_t mark);

// Unticks every ticked file below `root` whose condition is "overwritten" (its folders lose
// their tick when nothing else in them stays ticked); the number of files unticked.
std::uint64_t UntickOverwritten(RecoveredItem* root);

// Recounts SelectedFiles, SelectedBytes and SelectedFolders from RootItem (the root itself
// included), entering only ticked items; a folder counts when it has children.
void RecountSelection();

}  // namespace velmora
