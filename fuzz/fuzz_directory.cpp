// One folder's directory, cut into clusters, parsed with a fixed FAT16 or FAT32 geometry.
// Header (8 bytes): flags, then the key (u32) and creation date (u16) of a folder the sweep is
// taken to have made inside the folder already (all-entries mode names such folders).
//   bit 0  deleted-only mode       bit 1  FAT32 (else FAT16)
//   bit 2  the folder is deleted   bit 3  the folder's key, parent and date come from the
//                                         buffer's own "." and ".." entries, so they match
#include <algorithm>
#include <string>

#include "fat/fat_scanner.h"
#include "fuzz_support.h"
#include "volume/little_endian.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

using namespace velmora;

namespace {

constexpr std::size_t kHeader = 8;
constexpr std::size_t kClusterBytes = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::uint8_t flags = data[0];
  const bool deletedOnly = (flags & 1) != 0;
  const bool fat32 = (flags & 2) != 0;
  const std::span<const std::uint8_t> entries = input.subspan(kHeader);

  Recovery recovery;
  PartitionRecord& p = recovery.VolumeContext.Partition;
  p.FileSystem = fat32 ? FS_FAT32 : FS_FAT16;
  p.FatKind = fat32 ? 2 : 1;
  p.SectorsPerCluster = kClusterBytes / 512;
  p.FatEntryCount = 65536;
  p.FatStartSector = 4;
  p.RootDirSector = 260;
  p.RootDirSectors = fat32 ? 0 : 32;

  recovery.Tree.RootItem = recovery.Tree.NewItem();
  recovery.Tree.RootItem->Key = recovery.Tree.RootItem->ParentKey = p.FatKind;
  recovery.Tree.RootItem->Flags = InUse | Folder;
  recovery.Tree.SetName(*recovery.Tree.RootItem, u".");
  recovery.Tree.FolderIndex.emplace(recovery.Tree.RootItem->Key, recovery.Tree.RootItem);

  RecoveredItem* folder = recovery.Tree.NewItem();
  folder->Flags = (flags & 4) ? Folder : (Folder | InUse);
  recovery.Tree.SetName(*folder, u"folder");
  if (flags & 8) {
    folder->Key = (std::uint32_t{le16(entries, 0x14)} << 16) | le16(entries, 0x1A);
    folder->ParentKey = (std::uint32_t{le16(entries, 32 + 0x14)} << 16) | le16(entries, 32 + 0x1A);
    if (folder->ParentKey == 0) folder->ParentKey = p.FatKind;
    folder->CreationDate = le16(entries, 32 + 0x10);
  } else {
    folder->Key = 100;
    folder->ParentKey = p.FatKind;
  }
  AttachItemTo(recovery.Tree.RootItem, folder);
  if (!deletedOnly) {
    RecoveredItem* known = recovery.Tree.NewItem();
    known->Flags = Folder;
    known->Key = le32(input, 1);
    known->ParentKey = folder->Key;
    known->CreationDate = le16(input, 5);
    recovery.Tree.SetName(*known, PlaceholderName(known->Key));
    AttachItemTo(folder, known);
  }

  std::u16string longName;
  for (std::size_t at = 0; at < entries.size(); at += kClusterBytes) {
    const std::size_t n = std::min(kClusterBytes, entries.size() - at);
    if (FatScanner(recovery.VolumeContext, recovery.Tree)
            .ParseDirectoryBuffer(entries.subspan(at, n), folder, longName, deletedOnly) == 1)
      break;
    if (longName.size() > 255) __builtin_trap();  // a long name never outgrows its buffer
  }
  recovery.Tree.AdoptOrphanFolders();
  recovery.Tree.FreeFolderIndex();
  recovery.Tree.PruneEmptyFolders(recovery.Tree.RootItem);
  return 0;
}
