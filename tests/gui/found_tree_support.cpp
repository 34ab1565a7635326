/*
 * Fills a Recovery's tree for tests, either item by item under the root NewRoot makes once it has
 * closed the volume, or by running ScanJob with a page that answers nothing.
 */
#include "found_tree_support.h"

#include "gui_test_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "worker/worker_page.h"

namespace velmora::test {

RecoveredItem* NewRoot(Recovery& recovery) {
  CloseVolume(recovery);
  RecoveredItem* root = recovery.Tree.NewItem();
  recovery.Tree.RootItem = root;
  recovery.Tree.SetName(*root, u".");
  root->Flags = InUse | Folder;
  return root;
}

RecoveredItem* AddItem(Recovery& recovery, RecoveredItem* parent, const std::u16string& name,
                       bool folder, std::uint64_t size) {
  RecoveredItem* item = recovery.Tree.NewItem();
  recovery.Tree.SetName(*item, name);
  item->Flags = folder ? (Folder | InUse) : 0;
  item->Size = size;
  item->Parent = parent;
  // Follows the links rather than the items, so a first child needs no case of its own.
  RecoveredItem** link = &parent->FirstChild;
  while (*link) link = &(*link)->NextSibling;
  *link = item;
  return item;
}

bool ScanFixture(Recovery& recovery, const QString& name) {
  if (!OpenLogicalDrive(recovery, FixturePath(name).toStdString()).Ok()) return false;
  SilentPage page;
  // The flag starts at 0, which TestWorkerActive would report as a stop.
  page.WorkerActive = 1;
  ScanJob(recovery, 1, page);
  page.WorkerActive = 0;
  return recovery.Tree.RootItem != nullptr;
}

}  // namespace velmora::test
