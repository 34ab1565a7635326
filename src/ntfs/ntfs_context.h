// What the MFT scan works on: the opened volume, the $MFT's layout on it and the tree it builds.
#pragma once

#include "ntfs/data_runs.h"
#include "volume/recovered_tree.h"
#include "volume/volume_context.h"

namespace velmora {

struct NtfsScanContext {
  const VolumeState& Volume;
  const MftLayout& Mft;
  RecoveredTree& Tree;
  NtfsDamage* Damage = nullptr;  // where damage passed over is counted; none: not counted
};

}  // namespace velmora
