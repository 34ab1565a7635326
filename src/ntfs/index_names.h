// Names for MFT records that lost their $FILE_NAME (ntfs-3g drops it when it deletes a record
// with an $ATTRIBUTE_LIST; damage can too), taken from the $I30 index entries of the folders,
// both those in use and those left in the slack after the last entry.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ntfs/ntfs_context.h"
#include "volume/recovered_item.h"
#include "worker/worker_page.h"

namespace velmora {

// A record scanned without a name: its item (a folder, or the first stream of a file), not
// hung anywhere yet.
struct NamelessRecord {
  RecoveredItem* Head = nullptr;
  std::uint32_t Number = 0;
  std::uint16_t Sequence = 0;  // of the record now
};

// A folder record whose index is searched.
struct FolderRecord {
  std::uint32_t Number = 0;
  std::uint64_t Sector = 0;
};

// The best name found so far for one nameless record.
struct IndexName {
  bool Found = false;
  bool Dos = false;        // a DOS 8.3 name, taken only when there is no other
  std::uint64_t Time = 0;  // the entry's change time: the newest entry wins
  std::uint32_t ParentKey = 0;
  std::u16string Name;
};

// Looks through the index node bytes `node` (the entries of an $INDEX_ROOT or an INDX block,
// from its node header on) at every 8-byte step, so that entries in the slack count too, and
// updates names[i] for each entry that references nameless[i] (record and sequence number).
// `byNumber` maps record numbers to indexes into `nameless`.
void CollectIndexNames(std::span<const std::uint8_t> node, std::span<const NamelessRecord> nameless,
                       const std::vector<std::pair<std::uint32_t, std::size_t>>& byNumber,
                       std::vector<IndexName>& names);

// Names every nameless record from the indexes of `folders`; one still without a name gets
// "#<record>". Then hangs them: a folder without a known parent waits for AdoptOrphanFolders.
void NameFromIndexes(const NtfsScanContext& scan, WorkerPage& page,
                     std::vector<NamelessRecord>& nameless,
                     const std::vector<FolderRecord>& folders);

// Checks an INDX block read from disk and applies its update-sequence fix-ups in place.
bool ApplyIndexFixups(std::span<std::uint8_t> block);

}  // namespace velmora
