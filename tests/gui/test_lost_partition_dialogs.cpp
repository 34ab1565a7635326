// The lost-partition dialogs driven as a user would: the disk list of a fake machine, the search
// of a disk holding two lost volumes, the stop question, and from the drive page the found
// volumes listed and one of them scanned with every entry.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "gui_test_support.h"
#include "images/rescue_map.h"
#include "partitions/lost_partition_list.h"
#include "platform/disk_list.h"
#include "processing_support.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "ui/physical_drives_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/rescue_map_choice.h"
#include "ui/searching_logical_drives_dialog.h"
#include "ui/state_icon_tree.h"
#include "ui/ui_resources.h"
#include "volume/volume_context.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::ui;
namespace fs = std::filesystem;

namespace {

// A machine of whole disks under a temporary root, laid out as sysfs and /dev are.
class FakeMachine {
 public:
  FakeMachine() {
    roots.Sys = Root() + "/sys";
    roots.Proc = Root() + "/proc";
    roots.Dev = Root() + "/dev";
    roots.UdevData = Root() + "/udev";
    for (const std::string& folder : {roots.Sys + "/class/block", roots.Sys + "/block", roots.Dev,
                                      roots.UdevData, roots.Proc + "/self"}) {
      fs::create_directories(folder);
    }
    std::ofstream(roots.Proc + "/self/mountinfo").close();
  }
  void Disk(const std::string& name, const std::string& numbers, std::uint64_t sizeBytes,
            const std::string& model, bool removable = false) {
    const std::string folder = roots.Sys + "/devices/" + name;
    fs::create_directories(folder + "/device");
    std::ofstream(folder + "/dev") << numbers << "\n";
    std::ofstream(folder + "/size") << sizeBytes / 512 << "\n";
    std::ofstream(folder + "/removable") << (removable ? 1 : 0) << "\n";
    std::ofstream(folder + "/device/model") << model << "\n";
    fs::create_directory_symlink(folder, roots.Sys + "/class/block/" + name);
    fs::create_directory_symlink(folder, roots.Sys + "/block/" + name);
  }
  // The device node of `name` reads `image`.
  void Node(const std::string& name, const std::string& image) {
    fs::create_symlink(image, roots.Dev + "/" + name);
  }
  std::string Root() const { return dir_.path().toStdString(); }

  SystemRoots roots;

 private:
  QTemporaryDir dir_;
};

// sda: a 500 GB fixed disk; sdb: a card reader with a 512 MB card; sdc: the disk with two lost
// volumes; sdd: a card reader without a card.
void BuildMachine(FakeMachine& machine) {
  const std::string lost = FixturePath(QStringLiteral("lost_aligned.img")).toStdString();
  machine.Disk("sda", "8:0", 500107862016, "XY500");
  machine.Disk("sdb", "8:16", 536870912, "Card Reader", true);
  machine.Disk("sdc", "8:32", fs::file_size(lost), "Lost Disk");
  machine.Node("sdc", lost);
  machine.Disk("sdd", "8:48", 0, "Card Reader", true);
}

QStandardItemModel* Model(QWidget* dialog) {
  return qobject_cast<QStandardItemModel*>(dialog->findChild<CStateIconTree*>()->model());
}

QStringList DiskTexts(QWidget* dialog) {
  QStringList texts;
  QStandardItem* root = Model(dialog)->item(0);
  for (int i = 0; i < root->rowCount(); ++i) texts << root->child(i)->text();
  return texts;
}

QPushButton* OkButton(QWidget* dialog) {
  return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// Clicks at `point` of the disk entry `row`: its state icon, or its name.
void ClickDisk(QWidget* dialog, int row, bool onStateIcon) {
  auto* tree = dialog->findChild<CStateIconTree*>();
  const QModelIndex index = Model(dialog)->item(0)->child(row)->index();
  const QRect icon = tree->StateIconRect(index);
  const QRect item = tree->visualRect(index);
  const QPoint at = onStateIcon ? icon.center() : QPoint(item.right() - 20, item.center().y());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

bool Chosen(QWidget* dialog, int row) {
  return Model(dialog)->item(0)->child(row)->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

QString LabelText(QWidget* dialog, const char* name) {
  auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text() : QString();
}

}  // namespace

class TestLostPartitionDialogs : public QObject {
  Q_OBJECT

  // The recovery of the test that runs; cleanup closes it for the next.
  Recovery recovery;

 private slots:
  void disksAreListedLastFoundFirst();
  void searchOfADiskListsBothVolumes();
  void machineWithoutDisksStillTakesAnImage();
  void drivePageListsTheFoundVolumesAndScansOne();
  void anImageIsSearchedThroughItsRescueMap();
  void stopQuestion_data();
  void stopQuestion();
  void cleanup();
};

namespace {

// The drive page the wizard shows after a search, once its list is loaded; null when none came.
CDriveSelectDialog* NextDrivePage(CRecoveryWizard& wizard) {
  CDriveSelectDialog* page = nullptr;
  const bool came = QTest::qWaitFor(
      [&] {
        page = qobject_cast<CDriveSelectDialog*>(wizard.CurrentPage());
        return page != nullptr && !page->Entries().empty();
      },
      20000);
  if (!came) return nullptr;
  return page;
}

}  // namespace

void TestLostPartitionDialogs::cleanup() {
  GateDevice::Open();
  CloseVolume(recovery);
}

void TestLostPartitionDialogs::disksAreListedLastFoundFirst() {
  FakeMachine machine;
  BuildMachine(machine);
  CPhysicalDrivesDialog dialog(recovery, machine.roots);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QCOMPARE(dialog.windowTitle(), UiString(215));
  QVERIFY(dialog.findChildren<QLabel*>().front()->text() == UiString(214));
  QCOMPARE(Model(&dialog)->item(0)->text(), UiString(166));
  QCOMPARE(DiskTexts(&dialog), (QStringList{QStringLiteral("Disk # 2 [Lost Disk (60.00 MB) ]"),
                                            QStringLiteral("Disk # 1 [Card Reader (512.00 MB) ]"),
                                            QStringLiteral("Disk # 0 [XY500 (465.76 GB) ]")}));
  QVERIFY(!OkButton(&dialog)->isEnabled());

  // A click on the name only selects; Space on it, or a click on the state icon, chooses.
  ClickDisk(&dialog, 2, false);
  QVERIFY(!OkButton(&dialog)->isEnabled());
  QVERIFY(!Chosen(&dialog, 2));
  auto* tree = dialog.findChild<CStateIconTree*>();
  QTest::keyClick(tree, Qt::Key_Space);
  QVERIFY(Chosen(&dialog, 2));
  QVERIFY(OkButton(&dialog)->isEnabled());
  ClickDisk(&dialog, 0, true);
  QVERIFY(Chosen(&dialog, 0));
  QVERIFY(!Chosen(&dialog, 2));
  // The root has no state icon: Space on it chooses nothing.
  tree->setCurrentIndex(Model(&dialog)->item(0)->index());
  QTest::keyClick(tree, Qt::Key_Space);
  QVERIFY(Chosen(&dialog, 0));
  SaveScreenshot(&dialog, QStringLiteral("physical_drives"));
}

void TestLostPartitionDialogs::searchOfADiskListsBothVolumes() {
  FakeMachine machine;
  BuildMachine(machine);
  CRecoveryWizard wizard(recovery, {}, machine.roots);
  CPhysicalDrivesDialog& dialog = *wizard.ShowPhysicalDrives();
  int result = -1;
  AtPageEnd(&dialog, [&] { result = dialog.result(); });
  bool reported = false;
  QTimer::singleShot(0, &dialog, [&] {
    ClickDisk(&dialog, 0, true);  // Disk # 2, the disk with the lost volumes
    AnswerNextMessageBox([&](QMessageBox* box) {
      QCOMPARE(box->text(), UiFormat(253, 2));
      QCOMPARE(box->windowTitle(), UiString(162));
      auto* search = qobject_cast<CSearchingLogicalDrives*>(box->parentWidget());
      QVERIFY(search != nullptr);
      QCOMPARE(LabelText(search, "percentage"), QStringLiteral("100%"));
      SaveScreenshot(search, QStringLiteral("search_completed"));
      SaveScreenshot(box, QStringLiteral("search_completed_message"));
      reported = true;
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(OkButton(&dialog), Qt::LeftButton);
  });
  // The drive page that follows lists the finds; Exit ends the wizard.
  CDriveSelectDialog* drives = NextDrivePage(wizard);
  QVERIFY(drives != nullptr && drives->ShowingLostPartitions());
  drives->reject();
  QVERIFY(RunWizard(wizard));
  QCOMPARE(result, int(QDialog::Accepted));
  QVERIFY(reported);
  QCOMPARE(recovery.LostPartitionList.size(), std::size_t{2});
  QCOMPARE(recovery.LostPartitionList[0].FileSystem, FS_NTFS);
  QCOMPARE(recovery.LostPartitionList[0].StartSector, std::uint64_t{2048});
  QCOMPARE(recovery.LostPartitionList[1].FileSystem, FS_FAT32);
  QCOMPARE(recovery.LostPartitionList[1].StartSector, std::uint64_t{36864});
}

// No disk at all: the user is told, and the dialog stays for a disk image file.
void TestLostPartitionDialogs::machineWithoutDisksStillTakesAnImage() {
  FakeMachine machine;
  machine.Disk("sdd", "8:48", 0, "Card Reader", true);  // an empty card reader is no disk
  CRecoveryWizard wizard(recovery, {}, machine.roots);
  CPhysicalDrivesDialog* shown = nullptr;
  int result = -1;
  bool told = false;
  bool searched = false;
  AnswerNextMessageBox([&](QMessageBox* box) {
    CPhysicalDrivesDialog& dialog = *shown;
    QCOMPARE(box->text(), UiString(167));
    QCOMPARE(box->windowTitle(), UiString(148));
    told = true;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(Model(&dialog)->item(0)->rowCount(), 0);
    QVERIFY(!OkButton(&dialog)->isEnabled());
    QVERIFY(dialog.AddImageFile(FixturePath(QStringLiteral("lost_chs.img"))));
    QVERIFY(OkButton(&dialog)->isEnabled());
    AnswerNextMessageBox([&](QMessageBox* report) {
      QCOMPARE(report->text(), UiFormat(253, 3));
      searched = true;
      QTest::mouseClick(report->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(OkButton(&dialog), Qt::LeftButton);
  });
  shown = wizard.ShowPhysicalDrives();
  AtPageEnd(shown, [&] { result = shown->result(); });
  CDriveSelectDialog* drives = NextDrivePage(wizard);
  QVERIFY(drives != nullptr && drives->ShowingLostPartitions());
  drives->reject();
  QVERIFY(RunWizard(wizard));
  QCOMPARE(result, int(QDialog::Accepted));
  QVERIFY(told);
  QVERIFY(searched);
}

// The whole road from the drive page: Search lost partitions, the disk (an image file opened in
// the disk dialog), the search, the found volumes listed, Next on one, its scan and found data.
void TestLostPartitionDialogs::drivePageListsTheFoundVolumesAndScansOne() {
  // An image entry, so that the page has something to list on a machine without drives.
  CRecoveryWizard wizard(recovery, {FixturePath(QStringLiteral("fat16.img"))});
  wizard.Start();
  auto* first = qobject_cast<CDriveSelectDialog*>(wizard.CurrentPage());
  bool searched = false;
  bool scanned = false;
  bool found = false;
  auto button = [&](QWidget* page, int textId) -> QPushButton* {
    for (QPushButton* b : page->findChildren<QPushButton*>())
      if (b->text() == UiString(textId)) return b;
    return nullptr;
  };
  QTimer::singleShot(50, first, [&] {
    if (ListPhysicalDisks().empty()) {
      AnswerNextMessageBox([](QMessageBox* box) {
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      });
    }
    AnswerNextOf<CPhysicalDrivesDialog>([&](CPhysicalDrivesDialog* disks) {
      const int listed = Model(disks)->item(0)->rowCount();
      QVERIFY(disks->AddImageFile(FixturePath(QStringLiteral("lost_aligned.img"))));
      QVERIFY(
          disks->AddImageFile(FixturePath(QStringLiteral("lost_aligned.img"))));  // still one entry
      QCOMPARE(Model(disks)->item(0)->rowCount(), listed + 1);
      QVERIFY(Chosen(disks, listed));
      AnswerNextMessageBox([&](QMessageBox* box) {
        QCOMPARE(box->text(), UiFormat(253, 2));
        searched = true;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      });
      QTest::mouseClick(OkButton(disks), Qt::LeftButton);
    });
    QPushButton* lostSwitch = button(first, 213);
    QVERIFY(lostSwitch != nullptr);
    QTRY_VERIFY(lostSwitch->isEnabled());  // once the drive list is loaded
    QTest::mouseClick(lostSwitch, Qt::LeftButton);
    // The search runs in the drive page's place; a new drive page lists what it found.
    QTRY_VERIFY_WITH_TIMEOUT(searched, 20000);
    CDriveSelectDialog* lost = NextDrivePage(wizard);
    QVERIFY(lost != nullptr);
    CDriveSelectDialog& drives = *lost;
    QVERIFY(drives.ShowingLostPartitions());
    QTRY_VERIFY(button(&drives, 254) != nullptr && button(&drives, 254)->isEnabled());
    auto* tree = drives.findChild<CStateIconTree*>();
    auto* model = qobject_cast<QStandardItemModel*>(tree->model());
    QCOMPARE(model->item(0)->rowCount(), 2);
    QCOMPARE(model->item(0)->child(0)->text(),
             QStringLiteral("Local Disk (Lost logical drive 0)  NTFS"));
    QCOMPARE(model->item(0)->child(1)->text(),
             QStringLiteral("Local Disk (Lost logical drive 1)  FAT32"));
    SaveScreenshot(&drives, QStringLiteral("drive_select_lost_partitions"));
    ClickStateIcon(tree, model->item(0)->child(1)->index());
    AnswerNextMessageBox([&](QMessageBox* box) {
      QCOMPARE(box->text(), UiString(221));
      scanned = true;
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    LeaveNextFoundPage(
        [&](QWidget*) {
          // Every entry of the lost volume, the live ones too.
          for (const char* item : {"README.TXT", "DOCS", "DOCS/REPORT.TXT", "XONE.TXT"})
            QVERIFY2(FindTreeItem(recovery, item) != nullptr, item);
        },
        &found);
    QTest::mouseClick(button(&drives, 1009), Qt::LeftButton);
  });
  QVERIFY(RunWizard(wizard));
  QVERIFY(searched);
  QVERIFY(scanned);
  QVERIFY(found);
}

// "Use rescue map..." in the disk list is there for an image file, not a disk; the search reads
// the image through the map picked, so the NTFS volume in the area it leaves unread is not found
// (its boot sector and the backup at its end both lie there), the FAT32 volume after it is.
void TestLostPartitionDialogs::anImageIsSearchedThroughItsRescueMap() {
  FakeMachine machine;
  BuildMachine(machine);
  const QString image = FixturePath(QStringLiteral("lost_aligned.img"));
  const std::uint64_t bytes = fs::file_size(image.toStdString());
  constexpr std::uint64_t kNtfs = 2048 * 512, kFat32 = 36864 * 512;
  const QString map = QString::fromStdString(machine.Root()) + QStringLiteral("/lost.map");
  std::ofstream(map.toStdString()) << "# Mapfile. Created by GNU ddrescue version 1.27\n0x0 + 1\n"
                                   << "0 " << kNtfs << " +\n"
                                   << kNtfs << " " << kFat32 - kNtfs << " -\n"
                                   << kFat32 << " " << bytes - kFat32 << " +\n";
  CRecoveryWizard wizard(recovery, {}, machine.roots);
  CPhysicalDrivesDialog& dialog = *wizard.ShowPhysicalDrives();
  int result = -1;
  AtPageEnd(&dialog, [&] { result = dialog.result(); });
  bool picked = false;
  bool searched = false;
  QTimer::singleShot(0, &dialog, [&] {
    QPushButton* useMap = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->text() == RescueMapButtonText()) useMap = b;
    QVERIFY(useMap != nullptr);
    ClickDisk(&dialog, 0, true);  // Disk # 2: a disk of the machine takes no map
    QVERIFY(!useMap->isEnabled());
    QVERIFY(dialog.AddImageFile(image));
    QVERIFY(useMap->isEnabled());
    AnswerNextModal([&](QWidget* modal) {
      auto* files = qobject_cast<QFileDialog*>(modal);
      if (files == nullptr) return;
      picked = true;
      files->selectFile(map);
      QMetaObject::invokeMethod(files, "accept");
    });
    QTest::mouseClick(useMap, Qt::LeftButton);
    QTRY_VERIFY(picked);
    QVERIFY2(
        LabelText(&dialog, "rescueMapNote").startsWith(QStringLiteral("Rescue map: lost.map (")),
        qPrintable(LabelText(&dialog, "rescueMapNote")));
    QVERIFY(Chosen(&dialog, 3));  // the image stays chosen
    SaveScreenshot(&dialog, QStringLiteral("physical_drives_rescue_map"));
    ClickDisk(&dialog, 0, true);
    QVERIFY(LabelText(&dialog, "rescueMapNote").isEmpty());
    ClickDisk(&dialog, 3, true);
    QVERIFY(!LabelText(&dialog, "rescueMapNote").isEmpty());
    AnswerNextMessageBox([&](QMessageBox* box) {
      QCOMPARE(box->text(), UiFormat(253, 1));
      QVERIFY(dynamic_cast<RescueMapDevice*>(recovery.VolumeContext.DeviceHandle.get()) != nullptr);
      searched = true;
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(OkButton(&dialog), Qt::LeftButton);
  });
  CDriveSelectDialog* drives = NextDrivePage(wizard);
  QVERIFY(drives != nullptr && drives->ShowingLostPartitions());
  drives->reject();
  QVERIFY(RunWizard(wizard));
  QCOMPARE(result, int(QDialog::Accepted));
  QVERIFY(searched);
  QCOMPARE(recovery.LostPartitionList.size(), std::size_t{1});
  QCOMPARE(recovery.LostPartitionList[0].FileSystem, FS_FAT32);
  QCOMPARE(recovery.LostPartitionList[0].StartSector, std::uint64_t{36864});
}

void TestLostPartitionDialogs::stopQuestion_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("no lets the search finish") << false;
  QTest::newRow("yes reports what was found so far") << true;
}

void TestLostPartitionDialogs::stopQuestion() {
  QFETCH(bool, yes);
  const std::string path = FixturePath(QStringLiteral("lost_chs.img")).toStdString();
  int error = 0;
  auto file = FileDevice::Open(path, error);
  QVERIFY(file != nullptr);
  QVERIFY(OpenPhysicalDisk(recovery, std::make_unique<GateDevice>(std::move(file)), path).Ok());
  GateDevice::Shut();
  CSearchingLogicalDrives search(recovery, 255);
  bool reported = false;
  QTimer::singleShot(50, &search, [&] {
    if (!yes) SaveScreenshot(&search, QStringLiteral("search_running"));
    AnswerNextMessageBox([&](QMessageBox* question) {
      QCOMPARE(question->text(), UiFormat(202, "scanning"));
      QCOMPARE(question->windowTitle(), UiString(161));
      if (!yes) SaveScreenshot(question, QStringLiteral("search_stop_question"));
      // Held while asked: free reads bring no progress.
      GateDevice::Open();
      QTest::qWait(200);
      QCOMPARE(LabelText(&search, "percentage"), QStringLiteral("0%"));
      AnswerNextMessageBox([&](QMessageBox* box) {
        // A confirmed stop reports once the worker has ended; a full search shows 100 % first.
        QVERIFY(!search.WorkerRunning() || !yes);
        const QString percentage = LabelText(&search, "percentage");
        QCOMPARE(percentage == QStringLiteral("100%"), !yes);
        const int count = static_cast<int>(recovery.LostPartitionList.size());
        QVERIFY(yes ? count < 3 : count == 3);
        QCOMPARE(box->text(), UiFormat(253, count));
        reported = true;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      });
      QTest::mouseClick(question->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    });
    QTest::mouseClick(search.findChild<QPushButton*>(QStringLiteral("stopButton")), Qt::LeftButton);
  });
  QCOMPARE(search.exec(), int(QDialog::Accepted));
  QVERIFY(reported);
  QCOMPARE(search.WorkerActive.load(), 0u);
}

QTEST_MAIN(TestLostPartitionDialogs)
#include "test_lost_partition_dialogs.moc"
