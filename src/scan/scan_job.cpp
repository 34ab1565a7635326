#include "scan/scan_job.h"

#include "exfat/exfat_scanner.h"
#include "fat/fat_condition.h"
#include "fat/fat_scanner.h"
#include "ntfs/ntfs_scanner.h"
#include "presentation/string_table.h"

namespace velmora {

std::uint32_t ScanThreadProc(Recovery& recovery, WorkerPage& page, std::uint8_t deletedOnly) {
  recovery.Tree.Totals.TotalFiles = 0;
  recovery.Tree.Totals.TotalFolders = 0;
  if (ScanJob(recovery, deletedOnly, page) == 1) {
    page.SetStatusText(TableText(157));
    page.StopAnimation();
    page.Redraw();
    page.StopTimer();
    page.SendMessage(WM_WORKER_PROGRESS, 1, 1);
    page.ShowMessage(TableText(221), TableText(162), MessageIcon::Information, MessageButtons::Ok);
  }
  page.SendMessage(WM_WORKER_DONE, 0, 0);
  return 1;
}

std::uint32_t ScanJob(Recovery& recovery, std::uint8_t deletedOnly, WorkerPage& page) {
  RecoveredTree& tree = recovery.Tree;
  const VolumeState& volume = recovery.VolumeContext;
  tree.FreeWholeTree();  // a scan starts from no tree
  RecoveredItem* root = tree.RootItem = tree.NewItem();
  tree.SetName(*root, u".");
  root->Flags = InUse | Folder;

  const std::uint8_t fileSystem = volume.Partition.FileSystem;
  if (fileSystem == FS_NONE || fileSystem == FS_NTFS) {
    root->Key = root->ParentKey = 5;
    tree.FolderIndex.emplace(root->Key, root);
    if (fileSystem == FS_NTFS) {
      ScanMft(volume, recovery.Mft, tree, page, deletedOnly != 0);
      tree.AdoptOrphanFolders();
    }
  } else if (fileSystem == FS_EXFAT) {
    root->Key = root->ParentKey = volume.Partition.RootCluster;
    ExfatScanner scanner(volume, tree);
    scanner.Scan(page, deletedOnly != 0);
  } else {
    root->Key = root->ParentKey = FatRootKey(volume.Partition);
    tree.FolderIndex.emplace(root->Key, root);
    const FatConditions conditions(volume);
    FatScanner scanner(volume, tree, &conditions);
    if (deletedOnly) {
      scanner.WalkFatFolders(root, page, true);
      tree.AdoptOrphanFolders();
    } else {
      scanner.SweepFolderClusters(page);
      tree.AdoptOrphanFolders();
      page.SetStatusText(TableText(238));
      page.Redraw();
      scanner.WalkFatFolders(root, page, false);
      scanner.ListLostDirectoryClusters(page);
    }
    conditions.MarkConflicts(root);
  }
  tree.FreeFolderIndex();
  tree.PruneEmptyFolders(root);
  return page.TestWorkerActive();
}

}  // namespace velmora
