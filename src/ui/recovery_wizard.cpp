/*
 * Runs the program as a chain of dialogs, one page at a time. Each ShowXxx method builds a page
 * and gives Show() a function that reads the finished page's outcome and returns the step to run
 * next; an empty step ends the chain with Finished. What has to outlast a page, such as the
 * recovery, the chosen source, the scan record and the volumes found, is kept in the wizard or
 * carried inside the step.
 */
#include "ui/recovery_wizard.h"

#include <QDialog>
#include <QMetaObject>
#include <memory>
#include <utility>

#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/physical_drives_dialog.h"
#include "ui/processing_dialog.h"
#include "ui/searching_logical_drives_dialog.h"
#include "volume/volume_context.h"

namespace velmora::ui {

// recovery_ refers to the object ownRecovery_ holds, so ownRecovery_ must stay declared before it
// in the class: members are initialised in declaration order.
CRecoveryWizard::CRecoveryWizard(QStringList imageFiles, SystemRoots roots, QObject* parent)
    : QObject(parent),
      ownRecovery_(std::make_unique<Recovery>()),
      recovery_(*ownRecovery_),
      imageFiles_(std::move(imageFiles)) {
  driveList_.Roots = std::move(roots);
}

// Works on the caller's recovery: ownRecovery_ stays empty, which is how the destructor knows to
// leave the volume alone.
CRecoveryWizard::CRecoveryWizard(Recovery& recovery, QStringList imageFiles, SystemRoots roots,
                                 QObject* parent)
    : QObject(parent), recovery_(recovery), imageFiles_(std::move(imageFiles)) {
  driveList_.Roots = std::move(roots);
}

CRecoveryWizard::~CRecoveryWizard() {
  // The page goes first, because it works on recovery_, whose volume is closed next.
  delete page_.data();
  if (ownRecovery_) {
    CloseVolume(recovery_);
    recovery_.VolumeContext.DevicePath.clear();
  }
}

void CRecoveryWizard::Start() { ShowDrivePage(false, imageFiles_); }

// `next` runs while the page still exists and may read it; the step it returns runs after the
// page's destruction and must not touch it.
void CRecoveryWizard::Show(QDialog* page, std::function<std::function<void()>()> next) {
  ended_ = false;
  page_ = page;
  // Modal like every page, so that the dialogs a page opens stack over it.
  page->setWindowModality(Qt::ApplicationModal);
  connect(
      page, &QDialog::finished, this,
      [this, page, next = std::move(next)](int) {
        // Still inside the page's handler: take what the next step needs, and run it from the
        // event loop once the page is gone.
        std::function<void()> step = next();
        connect(page, &QObject::destroyed, this, [this, step = std::move(step)] {
          // destroyed is emitted from inside the page's destructor, so the queued call lets that
          // deletion finish before another page is built. With the wizard as context, the call is
          // dropped if the wizard goes first.
          QMetaObject::invokeMethod(
              this,
              [this, step] {
                if (step) {
                  step();
                } else {
                  ended_ = true;
                  emit Finished();
                }
              },
              Qt::QueuedConnection);
        });
        page->deleteLater();
      },
      Qt::SingleShotConnection);
  page->show();
  emit PageShown(page);
}

CDriveSelectDialog* CRecoveryWizard::ShowDrivePage(bool lostPartitions, const QStringList& images) {
  auto* page = new CDriveSelectDialog(recovery_, driveList_, images, lostPartitions);
  Show(page, [this, page]() -> std::function<void()> {
    switch (page->End()) {
      case CDriveSelectDialog::Ending::Scan:
        source_ = page->Source();
        // Starts a fresh record, so nothing of a scan opened or run earlier is shown with this
        // one.
        scan_ = {};
        scan_.Info.DeletedOnly = source_.DeletedOnly;
        scan_.Info.Carved = source_.Carve;
        return [this] { ShowProcessingPage(MODE_SCAN, source_); };
      case CDriveSelectDialog::Ending::OpenScan:
        source_ = page->Source();
        scan_ = page->OpenedScan();
        return [this] { ShowFoundPage(); };
      case CDriveSelectDialog::Ending::SearchLostPartitions:
        return [this] { ShowPhysicalDrives(); };
      case CDriveSelectDialog::Ending::Exit:
        break;
    }
    // An empty step: Show() then emits Finished.
    return {};
  });
  return page;
}

CVelmoraQelProcessingDialog* CRecoveryWizard::ShowProcessingPage(int mode,
                                                                 const ScanSource& source) {
  auto* page = new CVelmoraQelProcessingDialog(recovery_, mode, source);
  FollowProcessing(page);
  return page;
}

CVelmoraQelProcessingDialog* CRecoveryWizard::ShowProcessingPage(int mode, SaveRun run) {
  auto* page = new CVelmoraQelProcessingDialog(recovery_, mode, std::move(run));
  FollowProcessing(page);
  return page;
}

void CRecoveryWizard::FollowProcessing(CVelmoraQelProcessingDialog* page) {
  // Scan, save or burn, completed or stopped: the found data follows, its next save going on
  // from this one's settings and archive numbers.
  Show(page, [this, page]() -> std::function<void()> {
    // Next() is taken now because the run belongs to the page. std::function needs a copyable
    // callable, so the run travels in a shared_ptr and is moved out when the step runs, which
    // happens once.
    auto next = std::make_shared<SaveRun>(page->Run().Next());
    return [this, next] { ShowFoundPage(std::move(*next)); };
  });
}

CVelmoraDataFoundDialog* CRecoveryWizard::ShowFoundPage(SaveRun save) {
  auto* page = new CVelmoraDataFoundDialog(recovery_, nullptr, std::move(save));
  // scan_ was set when the drive page ended and is not changed by a save or burn, so the page
  // shown after one gets the same record.
  page->SetScanRecord(scan_);
  Show(page, [this, page]() -> std::function<void()> {
    switch (page->End()) {
      case CVelmoraDataFoundDialog::Ending::Back:
        // Back from a found volume: the volumes of its search are listed again.
        return [this] { ShowDrivePage(!source_.DeletedOnly); };
      case CVelmoraDataFoundDialog::Ending::Save: {
        const int mode = page->SaveMode();
        auto run = std::make_shared<SaveRun>(page->TakeSaveRun());
        return [this, mode, run] { ShowProcessingPage(mode, std::move(*run)); };
      }
      case CVelmoraDataFoundDialog::Ending::Exit:
        break;
    }
    return {};
  });
  return page;
}

CPhysicalDrivesDialog* CRecoveryWizard::ShowPhysicalDrives() {
  auto* page = new CPhysicalDrivesDialog(recovery_, driveList_.Roots);
  Show(page, [this, page]() -> std::function<void()> {
    // Any ending but Accepted goes back to the drive page without a search.
    if (page->result() != QDialog::Accepted) return [this] { ShowDrivePage(); };
    const std::uint32_t heads = page->Heads();
    const std::string map = page->RescueMap();
    return [this, heads, map] { ShowSearch(heads, map); };
  });
  return page;
}

CSearchingLogicalDrives* CRecoveryWizard::ShowSearch(std::uint32_t heads,
                                                     const std::string& rescueMap) {
  auto* page = new CSearchingLogicalDrives(recovery_, heads);
  // How the search page ended is not looked at: the list in recovery_ replaces the earlier one,
  // even when it is empty.
  Show(page, [this, rescueMap] {
    // Kept for the rest of the run, as the images are, with the disk they were found on.
    driveList_.FoundOnDisk = recovery_.VolumeContext.DevicePath;
    driveList_.FoundOnDiskMap = rescueMap;
    driveList_.FoundVolumes = recovery_.LostPartitionList;
    return std::function<void()>([this] { ShowDrivePage(true); });
  });
  return page;
}

}  // namespace velmora::ui
