// A scan kept in one SQLite file (*.velmora-scan): the whole recovered-item tree with its ticks,
// the source's identity and the volume's geometry, how the scan was run, and the program that
// saved it. Written in one transaction; read back item by item with every value checked, so a
// damaged, cut or foreign file is refused with a message and never builds a broken tree.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "presentation/table_text.h"
#include "saved_scan/source_identity.h"
#include "volume/recovered_tree.h"
#include "volume/volume_context.h"

namespace velmora {

// The file's kind, as SQLite's application id ("VlmS"), and the layout this program writes.
inline constexpr std::int32_t kSavedScanApplicationId = 0x566C6D53;
inline constexpr std::int32_t kSavedScanFormat = 1;
// What a saved scan's file name ends with.
inline constexpr const char* kSavedScanExtension = ".velmora-scan";

// Longest name a saved item may have, in UTF-16 units (no file system here names longer ones),
// and most sectors an item's list may hold.
inline constexpr std::size_t kMaxSavedNameUnits = 1024;
inline constexpr std::size_t kMaxSavedSectors = 1 << 16;

// Everything saved beside the tree.
struct SavedScanInfo {
  SourceIdentity Source;
  PartitionRecord Partition;        // the volume's geometry, as the scan read it
  std::string DisplayPath;          // what the pages showed as the source
  bool DeletedOnly = true;          // deleted entries only, or every entry
  bool Carved = false;              // the free space was searched for files by content too
  std::uint32_t VolumeNumber = 0;   // the partition table's volume scanned; 0: none
  std::int64_t LostPartition = -1;  // the lost-partition search's volume; -1: none
  std::string MapPath;              // the GNU ddrescue map read with the source
  std::string ProgramVersion;
  std::uint64_t ItemCount = 0;  // items in the file, the root included (set by the reader)
};

// Writes `tree` (its items, names, sectors and ticks) and `info` to `path`, replacing any file
// there only once the whole file has been written. Empty on success, else why not.
TableText WriteSavedScan(const std::string& path, const RecoveredTree& tree,
                         const SavedScanInfo& info);

// Reads the saved scan at `path` into `tree` (freed first) and `info`. Empty on success; else the
// message that says why not, and the tree is left empty.
TableText ReadSavedScan(const std::string& path, RecoveredTree& tree, SavedScanInfo& info);
// The same over the bytes of a saved scan held in memory; `name` is what messages call it.
TableText ReadSavedScanBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                             RecoveredTree& tree, SavedScanInfo& info);

}  // namespace velmora
