#include "scan/scan_job.h"

#include "fat/fat_condition.h"
#include "fat/fat_scanner.h"
#include "ntfs/ntfs_scanner.h"
#include "presentation/string_table.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/volume_context.h"

namespace velmora {

std::uint32_t ScanThreadProc(WorkerPage& page, std::uint8_t deletedOnly) {
  TotalFiles = 0;
  TotalFolders = 0;
  if (ScanJob(deletedOnly, page) == 1) {
    page.SetStatusText(LoadString(157));
    page.StopAnimation();
    page.Redraw();
    page.StopTimer();
    page.SendMessage(WM_WORKER_PROGRESS, 1, 1);
    page.ShowMessage(LoadString(221), LoadString(162), MessageIcon::Information,
                     MessageButtons::Ok);
  }
  page.SendMessage(WM_WORKER_DONE, 0, 0);
  return 1;
}

std::uint32_t ScanJob(std::uint8_t deletedOnly, WorkerPage& page) {
  FreeWholeTree();  // a scan starts from no tree
  RootItem = NewItem();
  RootItem->Name = u".";
  RootItem->Flags = InUse | Folder;
  FolderIndex.clear();

  const std::uint8_t fileSystem = VolumeContext.Partition.FileSystem;
  if (fileSystem == FS_NONE || fileSystem == FS_NTFS) {
    RootItem->Key = RootItem->ParentKey = 5;
    FolderIndex.emplace(RootItem->Key, RootItem);
    if (fileSystem == FS_NTFS) {
      ScanMft(page, deletedOnly != 0);
      AdoptOrphanFolders();
    }
  } else {
    RootItem->Key = RootItem->ParentKey = fileSystem == FS_FAT32 ? 2 : 1;
    FolderIndex.emplace(RootItem->Key, RootItem);
    const FatConditions conditions;
    if (deletedOnly) {
      ProgressCount = ProgressTotal = 0;
      WalkFatFolders(RootItem, page, true);
      AdoptOrphanFolders();
    } else {
      SweepFolderClusters(page);
      AdoptOrphanFolders();
      ProgressCount = ProgressTotal = 0;
      page.SetStatusText(LoadString(238));
      page.Redraw();
      WalkFatFolders(RootItem, page, false);
      ListLostDirectoryClusters(page);
    }
  }
  FreeFolderIndex();
  PruneEmptyFolders(RootItem);
  return page.TestWorkerActive();
}

}  // namespace velmora
