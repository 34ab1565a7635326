/*
 * Runs one scan from an empty tree to a pruned one and reports it to a worker page. ScanThreadProc
 * resets the totals, calls ScanJob and sends the closing messages; ScanJob makes the root, picks
 * the engine by the partition's file system, and with `carve` hands the unused area to RunCarve.
 * The page's worker flag is the shared stop signal: it is tested before carving and returned as
 * the result.
 */
#include "scan/scan_job.h"

#include "carving/carver.h"
#include "exfat/exfat_scanner.h"
#include "fat/fat_condition.h"
#include "fat/fat_scanner.h"
#include "ntfs/cluster_bitmap.h"
#include "ntfs/ntfs_scanner.h"
#include "presentation/string_table.h"
#include "scan/free_space_area.h"

namespace velmora {

namespace {

// Tells the page the search of free space begins, and runs it.
void RunCarve(Recovery& recovery, WorkerPage& page, const CarveArea& area) {
  // A scan stopped by the user does not go on to carving; ScanJob then returns the same 0.
  if (page.TestWorkerActive() == 0) return;
  page.SetStatusText(TableText(1530));
  page.Redraw();
  CarveFiles(recovery.VolumeContext, recovery.Tree, area, page);
}

}  // namespace

std::uint32_t ScanThreadProc(Recovery& recovery, WorkerPage& page, std::uint8_t deletedOnly,
                             bool carve) {
  recovery.Tree.Totals.TotalFiles = 0;
  recovery.Tree.Totals.TotalFolders = 0;
  // Only a completed scan (1) shows the closing message; WM_WORKER_DONE below goes out either way.
  if (ScanJob(recovery, deletedOnly, page, carve) == 1) {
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

std::uint32_t ScanJob(Recovery& recovery, std::uint8_t deletedOnly, WorkerPage& page, bool carve) {
  RecoveredTree& tree = recovery.Tree;
  const VolumeState& volume = recovery.VolumeContext;
  tree.FreeWholeTree();  // a scan starts from no tree
  RecoveredItem* root = tree.RootItem = tree.NewItem();
  tree.SetName(*root, u".");
  root->Flags = InUse | Folder;

  const std::uint8_t fileSystem = volume.Partition.FileSystem;
  if (fileSystem == FS_NONE || fileSystem == FS_NTFS) {
    // Record 5 of the $MFT is the NTFS root directory, and the root is its own parent. FS_NONE
    // shares this branch but has no engine to run: with `carve` its whole source is searched.
    root->Key = root->ParentKey = 5;
    tree.FolderIndex.emplace(root->Key, root);
    ClusterBitmap bitmap;  // read before the scan, which lets go of the $MFT's runs
    if (fileSystem == FS_NTFS && carve) bitmap.Load(volume, recovery.Mft);
    if (fileSystem == FS_NTFS) {
      ScanMft(volume, recovery.Mft, tree, page, deletedOnly != 0);
      tree.AdoptOrphanFolders();
    }
    if (carve) {
      tree.FreeFolderIndex();
      tree.PruneEmptyFolders(root);
      RunCarve(recovery, page,
               fileSystem == FS_NTFS ? NtfsFreeArea(volume, bitmap, tree) : SourceArea(volume));
      return page.TestWorkerActive();
    }
  } else if (fileSystem == FS_EXFAT) {
    root->Key = root->ParentKey = volume.Partition.RootCluster;
    ExfatScanner scanner(volume, tree);
    scanner.Scan(page, deletedOnly != 0);
    if (carve) {
      tree.PruneEmptyFolders(root);
      RunCarve(recovery, page, ExfatFreeArea(volume, scanner.Bitmap(), tree));
      return page.TestWorkerActive();
    }
  } else {
    root->Key = root->ParentKey = FatRootKey(volume.Partition);
    tree.FolderIndex.emplace(root->Key, root);
    // Declared before the scanner, which is given its address, and still needed after the walk for
    // MarkConflicts and the free area.
    const FatConditions conditions(volume);
    FatScanner scanner(volume, tree, &conditions);
    // A scan for deleted items walks from the root first and adopts orphans after. The full scan
    // sweeps clusters and adopts what it found before walking.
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
    if (carve) {
      tree.FreeFolderIndex();
      tree.PruneEmptyFolders(root);
      RunCarve(recovery, page, FatFreeArea(volume, conditions, tree));
      return page.TestWorkerActive();
    }
  }
  tree.FreeFolderIndex();
  tree.PruneEmptyFolders(root);
  return page.TestWorkerActive();
}

}  // namespace velmora
