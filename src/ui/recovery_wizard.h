// The wizard controller: owns the page sequence and what the pages hand on to each other. Each
// page ends with a result; once it has closed and been destroyed, the controller shows the next.
//
//   drive page -> processing (scan) -> found data -> [saving options, inside the found-data page]
//   -> processing (save or burn) -> found data again over the same tree
//   found data: Back -> a new drive page; Exit -> the end
//   drive page: "Search lost partitions" -> physical disks -> search -> drive page over the finds
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "output/save_run.h"
#include "platform/system_roots.h"
#include "scan/recovery.h"
#include "ui/drive_select_dialog.h"
#include "ui/wizard_steps.h"

class QDialog;

namespace velmora::ui {

class CPhysicalDrivesDialog;
class CSearchingLogicalDrives;
class CVelmoraDataFoundDialog;
class CVelmoraQelProcessingDialog;

class CRecoveryWizard : public QObject {
  Q_OBJECT

 public:
  // The wizard owns the recovery the pages work on. `imageFiles` are listed by the first drive
  // page, the last one chosen; `roots` is where drives and disks are read from (the real machine by
  // default).
  explicit CRecoveryWizard(QStringList imageFiles = {}, SystemRoots roots = {},
                           QObject* parent = nullptr);
  // Works on `recovery`, which the caller owns and has perhaps prepared (tests start a wizard
  // at a later page this way).
  explicit CRecoveryWizard(Recovery& recovery, QStringList imageFiles = {}, SystemRoots roots = {},
                           QObject* parent = nullptr);
  ~CRecoveryWizard() override;

  // Shows the first drive page. The wizard then runs on the event loop until Finished.
  void Start();

  // Each shows its page in place of none (the wizard starts there, as tests do) and goes on from
  // it as from any other page.
  CDriveSelectDialog* ShowDrivePage(bool lostPartitions = false, const QStringList& images = {});
  CVelmoraQelProcessingDialog* ShowProcessingPage(int mode, const ScanSource& source = {});
  // A save or burn (by `mode`) with `run`.
  CVelmoraQelProcessingDialog* ShowProcessingPage(int mode, SaveRun run);
  // `save` carries the saving choices on to the page's next save.
  CVelmoraDataFoundDialog* ShowFoundPage(SaveRun save = {});
  CPhysicalDrivesDialog* ShowPhysicalDrives();
  // The search of the disk the disk list opened, read through `rescueMap` when one is given.
  CSearchingLogicalDrives* ShowSearch(std::uint32_t heads, const std::string& rescueMap = {});

  // The page shown now; null between two pages and at the end.
  QDialog* CurrentPage() const { return page_.data(); }
  // True once the last page has closed.
  bool Ended() const { return ended_; }
  // The source of the last scan started from a drive page.
  const ScanSource& Source() const { return source_; }
  // The recovery every page works on: the open source, its tree, the lost partitions found.
  Recovery& TheRecovery() { return recovery_; }

 signals:
  void PageShown(QDialog* page);
  void Finished();

 private:
  // Shows `page`; when it ends, `next` (called while the page still exists) gives the step that
  // follows, run once the page has been destroyed. An empty step ends the wizard.
  void Show(QDialog* page, std::function<std::function<void()>()> next);
  void FollowProcessing(CVelmoraQelProcessingDialog* page);

  // Closed (the device and the tree freed) when the wizard goes, after its last page.
  std::unique_ptr<Recovery> ownRecovery_;
  Recovery& recovery_;
  QStringList imageFiles_;
  DriveListState driveList_;  // shared by every drive page of the run
  ScanSource source_;
  ScanRecord scan_;  // how the tree the found-data page shows was made
  QPointer<QDialog> page_;
  bool ended_ = false;
};

}  // namespace velmora::ui
