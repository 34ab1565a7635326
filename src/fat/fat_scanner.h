// FAT16/FAT32 directories into recovered items: the folder walk, the cluster sweep of a lost
// partition, and the FAT chain walk the content reader shares.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "worker/worker_page.h"
#include "volume/recovered_item.h"

namespace velmora {

// Follows the FAT from `firstCluster` into `chain` (replaced, first cluster first). Ends at a free
// or end-of-chain entry, an impossible cluster number, a loop, or after FatEntryCount clusters.
// False when a FAT sector could not be read (the clusters gathered so far stay).
bool BuildClusterChain(std::uint32_t firstCluster, std::vector<std::uint32_t>& chain);

// First sector of data cluster `cluster` (2 or more).
std::uint64_t FatClusterSector(std::uint32_t cluster);
// Bytes in one cluster.
std::uint32_t FatClusterBytes();

// Reads the folder's directory through its chain and makes items of its entries.
void ReadFolder(RecoveredItem* folder, bool deletedOnly);

// Parses one buffer of directory entries of `folder`. `longName` carries a long name that is
// still being assembled from one buffer to the next. Returns 0 when the buffer was used up,
// 1 when the directory ended.
int ParseDirectoryBuffer(std::span<const std::uint8_t> buffer, RecoveredItem* folder,
                         std::u16string& longName, bool deletedOnly);

// Lost partitions: every cluster that starts with "." and ".." becomes a "#<cluster>" folder
// hung under its ".." cluster.
void SweepFolderClusters(WorkerPage& page);

// Lost partitions, after the walk: clusters the sweep found that go on a directory without
// starting one (a later cluster of a folder) and that no folder's reading reached list their
// entries under a "#<cluster>" folder at the root.
void ListLostDirectoryClusters(WorkerPage& page);

// Files passed and files met by WalkFatFolders, which counts on from where they stand; the page
// shows their ratio. Written by the scan worker only.
extern std::uint64_t ProgressCount;
extern std::uint64_t ProgressTotal;

// Reads `folder` and all folders below it, reporting file progress. Returns WorkerActive at the
// end (0: stopped).
std::uint32_t WalkFatFolders(RecoveredItem* folder, WorkerPage& page, bool deletedOnly);

}  // namespace velmora
