// The recovered-item tree every scan builds and every front end reads, and the folder index
// used while a scan builds it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora {

inline constexpr std::uint8_t InUse = 0x01;   // the entry is live, not deleted
inline constexpr std::uint8_t Folder = 0x02;

struct RecoveredItem {
  std::uint64_t Size = 0;
  RecoveredItem* NextSibling = nullptr;
  RecoveredItem* FirstChild = nullptr;
  RecoveredItem* Parent = nullptr;
  std::vector<std::uint64_t> SectorList;  // NTFS: first sectors of the records holding its $DATA
  std::uint32_t Key = 0;                  // FAT: first cluster; NTFS: MFT record number
  std::uint32_t ParentKey = 0;            // 0: no parent known (placeholders only)
  std::u16string Name;
  std::uint16_t DataAttributeId = 0;
  std::uint16_t CreationDate = 0;  // DOS dates
  std::uint16_t AccessDate = 0;
  std::uint8_t Flags = 0;
  std::uint8_t CheckMark = 0;

  std::uint8_t NameLength() const { return static_cast<std::uint8_t>(Name.size()); }
  bool IsFolder() const { return (Flags & Folder) != 0; }
  bool IsInUse() const { return (Flags & InUse) != 0; }
};

// Items live in one arena owned by the tree, so their addresses stay put (front ends keep them)
// and a whole tree goes in one step. All pointers between items are views into it.
RecoveredItem* NewItem();
// Copies what identifies an item (name, key, parent key, flags, dates) from `from` to `to`;
// size, sectors, stream id and links stay.
void CopyItemIdentity(RecoveredItem& to, const RecoveredItem& from);
// Returns an item that was never attached, or was unlinked, to the arena.
void FreeItem(RecoveredItem* item);

// Root of the tree; null until a scan made it. Owned by the scan job's tree, freed by CloseVolume.
// While a worker runs (scan, save, burn, from its start to WM_WORKER_DONE) the tree and the index
// below belong to that worker: it may add, rename and untick items, so no view reads them until
// WM_WORKER_DONE has come. The tree takes no lock.
extern RecoveredItem* RootItem;
// Folders by Key while a scan builds the tree; ascending unsigned key order.
extern std::map<std::uint32_t, RecoveredItem*> FolderIndex;

// The indexed folder with folder->Key, or `folder` itself after indexing it.
RecoveredItem* FindOrAddFolder(RecoveredItem* folder);
// Hangs the NextSibling chain starting at `head` (one ParentKey) under its folder, making a
// "#<key>" placeholder folder when there is none.
void AttachItem(RecoveredItem* head);
// Hangs the chain starting at `head` under `folder`, newest first, as AttachItem does.
void AttachItemTo(RecoveredItem* folder, RecoveredItem* head);
// Hangs every indexed folder without a known parent that is not hung anywhere yet under
// RootItem, in ascending key order.
// Folders whose parent links form a loop (damaged disks) are cut out of the loop and adopted too.
void AdoptOrphanFolders();
// Removes every folder below `folder` that ends up without children.
void PruneEmptyFolders(RecoveredItem* folder);
void FreeFolderIndex();
// Frees every descendant of `folder`; `folder` itself stays.
void FreeItemTree(RecoveredItem* folder);
// Appends a sector to item->SectorList; a sector of 0 empties the list instead.
void AppendSector(RecoveredItem* item, std::uint64_t sector);
// Frees the index, RootItem and every item.
void FreeWholeTree();

// "#<key>", the name of a placeholder folder.
std::u16string PlaceholderName(std::uint32_t key);

}  // namespace velmora
