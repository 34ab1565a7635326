// One scan of an exFAT volume into a tree: the directory walk from the root cluster.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "exfat/exfat_entry_set.h"
#include "exfat/exfat_layout.h"
#include "volume/cluster_claims.h"
#include "volume/recovered_tree.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

namespace velmora {

// Where an item's content lies, as runs of consecutive clusters in the heap and the source.
struct ExfatRun {
  enum class Kind { Contiguous, Chain, FreeClusters };
  Kind Way = Kind::Contiguous;
  std::uint32_t First = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> Runs;  // first cluster, count
  std::uint64_t Clusters() const;
};

// The clusters an entry set's content takes: a NoFatChain stream is one run; a chained one
// follows the FAT while the chain is as long as the data and, for a deleted set, every cluster
// whose FAT entry it follows is still free in `bitmap`. A deleted set whose chain is gone takes
// the free clusters from its first one on (those other files hold now lie between its own:
// Linux frees the chain with the file); else the run from the first cluster.
ExfatRun ResolveExfatRun(const VolumeState& volume, ExfatFatReader& fat,
                         const AllocationBitmap* bitmap, std::uint32_t firstCluster,
                         std::uint64_t dataLength, bool noFatChain, bool deleted);

class ExfatScanner {
 public:
  ExfatScanner(const VolumeState& volume, RecoveredTree& tree)
      : volume_(volume), tree_(tree), fat_(volume) {}

  // Walks the tree from tree.RootItem (whose Key is the root cluster). With `deletedOnly`, live
  // files are left out and live folders kept only as the path to deleted items. Returns
  // WorkerActive at the end (0: stopped).
  std::uint32_t Scan(WorkerPage& page, bool deletedOnly);

  // Makes items of the entry sets in one directory's bytes and hangs them under `folder`;
  // folders to walk on are added to `folders`. `deletedFolder`: every item in it is deleted.
  void ParseDirectory(std::span<const std::uint8_t> directory, RecoveredItem* folder,
                      bool deletedFolder, bool deletedOnly);

  // The allocation bitmap the scan read (not loaded when it found none).
  const AllocationBitmap& Bitmap() const { return bitmap_; }

 private:
  struct PendingFolder {
    RecoveredItem* Folder;
    ExfatRun Run;
    bool Deleted;
  };

  std::vector<std::uint8_t> ReadDirectory(const ExfatRun& run, bool deleted);
  void LoadBitmap(std::span<const std::uint8_t> root);
  // Reads the folders waiting to be read and the ones found in them; false when stopped.
  bool WalkPending(WorkerPage& page, bool deletedOnly);
  // All-entries mode, after the walk: a cluster the walk did not read that starts with a sound
  // entry set is a lost folder's; its entries go under a "#<cluster>" folder at the root.
  void ListLostDirectoryClusters(WorkerPage& page);

  const VolumeState& volume_;
  RecoveredTree& tree_;
  ExfatFatReader fat_;
  AllocationBitmap bitmap_;
  std::vector<PendingFolder> pending_;
  ClusterClaims claims_;  // of the deleted files met, marked once the walk is done
  std::unordered_set<std::uint32_t> directoriesRead_;  // first clusters
  std::unordered_set<std::uint64_t> clustersRead_;     // every directory cluster read
  std::uint64_t foldersDone_ = 0;
};

}  // namespace velmora
