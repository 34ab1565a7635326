// "Use rescue map..." on the drive page: the chosen image is read through the GNU ddrescue map
// picked for it, and a file that is no map, or another image's, is told and not used.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <fstream>
#include <memory>

#include "gui_test_support.h"
#include "images/rescue_map.h"
#include "ui/drive_select_dialog.h"
#include "ui/ui_resources.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// Drives the drive page through its rescue map button and checks the volumes listed, the
// information panel and the device that a scan would read. Each test opens a Page on one image,
// arms an answer for the file dialog, clicks the button and then looks at the result. The answers
// must be armed before the click, because the dialogs are modal and the click does not return
// until they close. Buttons are found by their text from the string table; a null result means
// that none carries it.
QPushButton* ButtonNamed(QWidget* page, int textId) {
  for (auto* button : page->findChildren<QPushButton*>())
    if (button->text() == UiString(textId)) return button;
  return nullptr;
}

QString MapPath() { return QStringLiteral(VELMORA_MANIFEST_DIR "/rescued_ntfs.map"); }

// Picks `file` in the next file dialog; false when none came.
std::shared_ptr<bool> PickInNextFileDialog(const QString& file) {
  // The flag is shared because the answer runs after this function has returned. It stays false if
  // the modal that came was not a file dialog, so callers check it after the click.
  auto answered = std::make_shared<bool>(false);
  test::AnswerNextModal([file, answered](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) return;
    *answered = true;
    test::SaveScreenshot(dialog, QStringLiteral("drive_select_rescue_map"));
    dialog->selectFile(file);
    // accept() is protected in QFileDialog, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  return answered;
}

// The text of the next message box, answered with OK.
std::shared_ptr<QString> ReadNextBox() {
  // Shared for the same reason as the flag above; the text stays empty until a message box has
  // been answered.
  auto text = std::make_shared<QString>();
  test::AnswerNextModal([text](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    *text = box->text();
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  return text;
}

// The order of the members matters: machine comes first because roots is initialised from its
// path, and page comes last so that it is destroyed before the state and recovery it was built on.
struct Page {
  explicit Page(const QString& image) : roots(test::EmptyMachine(machine.path())) {
    state.Roots = roots;
    page = std::make_unique<CDriveSelectDialog>(recovery, state, QStringList{image});
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // The list fills while the event loop runs, so the constructor waits until there are entries
    // and the first one is chosen.
    QTRY_VERIFY(!page->Entries().empty());
    QTRY_VERIFY(page->ChosenRow() == 0);
  }
  QString Panel() const {
    return page->findChild<QLabel*>(QStringLiteral("informationPanel"))->text();
  }
  QTemporaryDir machine;
  SystemRoots roots;
  DriveListState state;
  Recovery recovery;
  std::unique_ptr<CDriveSelectDialog> page;
};

}  // namespace

class TestRescueMapPage : public QObject {
  Q_OBJECT

 private slots:
  void theImageIsReadThroughTheMapPicked() {
    Page open(test::FixturePath(QStringLiteral("rescued_ntfs.img")));
    QPushButton* button = ButtonNamed(open.page.get(), 1395);
    QVERIFY(button != nullptr);
    QTRY_VERIFY(button->isEnabled());
    const auto answered = PickInNextFileDialog(MapPath());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(*answered);
    QVERIFY2(open.Panel().contains(QStringLiteral(
                 "Rescue map: rescued_ntfs.map (99.86 % rescued; the rest is read as unreadable)")),
             qPrintable(open.Panel()));
    test::SaveScreenshot(open.page.get(), QStringLiteral("drive_select_with_rescue_map"));

    QTest::mouseClick(ButtonNamed(open.page.get(), 1009), Qt::LeftButton);
    QCOMPARE(open.page->End(), CDriveSelectDialog::Ending::Scan);
    // The cast proves that the volume was opened through the map and not straight from the image;
    // the two reads then show the map at work.
    auto* device = dynamic_cast<RescueMapDevice*>(open.recovery.VolumeContext.DeviceHandle.get());
    QVERIFY(device != nullptr);
    // Cluster 4652 was never read by the rescue; the boot sector was.
    std::vector<std::uint8_t> buffer(4096);
    QVERIFY(!device->ReadAt(4652ull * 4096, buffer));
    QVERIFY(device->ReadAt(0, buffer));
  }

  void aFileThatIsNoMapOrAnotherImagesIsToldAndNotUsed() {
    struct Case {
      QString Image;
      QString Map;
      QString Told;
    };
    const QString small = test::FixturePath(QStringLiteral("fat12_4mib.img"));
    const QString ntfs = test::FixturePath(QStringLiteral("rescued_ntfs.img"));
    // The first case pairs a valid map with an image it was not made for; the second offers a disk
    // image as the map, which fails at its first line.
    for (const Case& c :
         {Case{small, MapPath(),
               QStringLiteral("The rescue map ") + MapPath() +
                   QStringLiteral(" does not belong to ") + small},
          Case{ntfs, ntfs, ntfs + QStringLiteral(" is not a GNU ddrescue map file: line 1")}}) {
      Page open(c.Image);
      const auto answered = PickInNextFileDialog(c.Map);
      const auto told = ReadNextBox();
      QTest::mouseClick(ButtonNamed(open.page.get(), 1395), Qt::LeftButton);
      QVERIFY(*answered);
      QTRY_VERIFY(!told->isEmpty());
      // Only the start is compared, so any further detail after it is left open.
      QVERIFY2(told->startsWith(c.Told), qPrintable(*told));
      QVERIFY(!open.Panel().contains(QStringLiteral("Rescue map")));
      QTest::mouseClick(ButtonNamed(open.page.get(), 1009), Qt::LeftButton);
      QCOMPARE(open.page->End(), CDriveSelectDialog::Ending::Scan);
      // A refused map does not block the page: the scan still starts, on a device that is not a
      // RescueMapDevice.
      QVERIFY(dynamic_cast<RescueMapDevice*>(open.recovery.VolumeContext.DeviceHandle.get()) ==
              nullptr);
    }
  }

  // A whole-disk image lists its volumes through the map: once a map leaves the extended
  // partition's table unread, its logical drives are gone, and with the MBR unread the image is
  // one entry again; the chosen volume stays chosen while it is listed.
  void aWholeDiskImageListsItsVolumesThroughTheMap() {
    Page open(test::FixturePath(QStringLiteral("table_mbr.img")));
    const auto letters = [&] {
      QStringList listed;
      for (const auto& entry : open.page->Entries())
        listed << QString::fromStdString(entry.Info.Letter + " " + entry.Info.FileSystemText);
      return listed;
    };
    QCOMPARE(letters(),
             (QStringList{
                 QStringLiteral("table_mbr.img 1 FAT16"), QStringLiteral("table_mbr.img 2 NTFS"),
                 QStringLiteral("table_mbr.img 5 FAT"), QStringLiteral("table_mbr.img 6 Linux")}));
    open.page->ChooseEntry(1);
    QTemporaryDir folder;
    // Every byte of the disk (110,592 sectors) rescued but the sector at `lost`.
    const auto mapLosing = [&](std::uint64_t lost) {
      const QString path = folder.filePath(QStringLiteral("lost%1.map").arg(lost));
      // The stream is closed when the lambda returns, so the map is complete on disk before the
      // page reads it.
      std::ofstream map(path.toStdString());
      map << "# Mapfile. Created by GNU ddrescue version 1.27\n0x0 + 1\n";
      if (lost != 0) map << "0 " << lost * 512 << " +\n";
      map << lost * 512 << " 512 -\n"
          << (lost + 1) * 512 << " " << (110592 - lost - 1) * 512 << " +\n";
      return path;
    };
    QPushButton* button = ButtonNamed(open.page.get(), 1395);
    auto answered = PickInNextFileDialog(mapLosing(86016));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(*answered);
    QCOMPARE(letters(), (QStringList{QStringLiteral("table_mbr.img 1 FAT16"),
                                     QStringLiteral("table_mbr.img 2 NTFS")}));
    // Volume 2 is still listed, so the choice made before the map was picked holds.
    QCOMPARE(open.page->ChosenRow(), 1);
    QVERIFY(open.Panel().contains(QStringLiteral("Rescue map: lost86016.map")));

    // The new map replaces the earlier one. It loses sector 0, the MBR, so no volumes are found;
    // the single entry has no file system text, which leaves the trailing space, and the choice
    // falls back to row 0.
    answered = PickInNextFileDialog(mapLosing(0));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(*answered);
    QCOMPARE(letters(), QStringList{QStringLiteral("table_mbr.img ")});
    QCOMPARE(open.page->ChosenRow(), 0);
    QVERIFY(open.Panel().contains(QStringLiteral("Rescue map: lost0.map")));
  }
};

QTEST_MAIN(TestRescueMapPage)
#include "test_rescue_map_page.moc"
