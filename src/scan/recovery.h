// One recovery: an open source and its tree. The front ends, the tests and the fuzz targets each
// make their own and pass it by reference to whatever reads or builds them.
#pragma once

#include "ntfs/data_runs.h"
#include "partitions/lost_partition_list.h"
#include "presentation/table_text.h"
#include "volume/recovered_tree.h"
#include "volume/volume_context.h"

namespace velmora {

// Written only while no worker runs, except by the one worker running (see VolumeState and
// RecoveredTree); nothing in it takes a lock.
struct Recovery {
  Recovery() = default;
  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;

  // The opened device and the volume on it: primed and recognised before a scan, read by the
  // workers and the previews.
  VolumeState VolumeContext;
  // The $MFT's run list and record count: from PrepareVolume to the end of the NTFS scan.
  MftLayout Mft;
  // From a search until the user returns to the existing partitions, the next search, or
  // CloseVolume.
  LostPartitions LostPartitionList;
  // Built by the scan, read by the pages, previews and the save and burn workers.
  RecoveredTree Tree;
  // Why the tree's content cannot be read: set when the tree came from a saved scan whose source
  // is absent or not the one scanned (the volume is then closed); empty when it can be read.
  TableText ContentUnavailable;
  // The tree came from a saved scan with the user's ticks, which the found-data page keeps
  // instead of starting from none. The page clears it.
  bool KeepTicks = false;
};

}  // namespace velmora
