// A whole-disk image on the drive page: one entry per volume in its partition table, each with
// its own size, serial and file system, and Next on the second scans that volume. The same for
// the disk in an E01 (its stored hashes in the panel) and in a VMDK child of a VMDK.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "gui_test_support.h"
#include "item_view_support.h"
#include "processing_support.h"
#include "ui/drive_select_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/state_icon_tree.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"
#include "wizard_support.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// Matches the wording UiString gives for the id at this moment, so a button whose label has
// changed is no longer found under its old id. Null when no button matches.
QPushButton* ButtonNamed(QWidget* page, int textId) {
  for (auto* button : page->findChildren<QPushButton*>())
    if (button->text() == UiString(textId)) return button;
  return nullptr;
}

}  // namespace

// One case run over three data rows. A script armed before the wizard starts works the pages from
// inside and copies what they show into locals; the checks on those locals come after the wizard
// has ended.
class TestDiskImageVolumes : public QObject {
  Q_OBJECT

 private slots:
  // Both the volumes and the scan result are checked against the same values for each row, so the
  // three fixtures have to hold the same disk. An empty md5 means the row expects no stored hash.
  void eachVolumeIsAnEntryAndTheSecondScans_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("md5");
    QTest::newRow("raw") << QStringLiteral("table_mbr.img") << QStringLiteral("raw") << QString();
    QTest::newRow("E01") << QStringLiteral("formats/mbr.E01") << QStringLiteral("E01")
                         << QStringLiteral("565bf94f034a88be6c2e0152285c7121");
    QTest::newRow("VMDK child") << QStringLiteral("formats/mbr_child.vmdk")
                                << QStringLiteral("VMDK") << QString();
  }

  void eachVolumeIsAnEntryAndTheSecondScans() {
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QString, md5);
    QTemporaryDir machine;
    const QString image = test::FixturePath(name);
    // The part after the last slash: "formats/mbr.E01" gives "mbr.E01", and "table_mbr.img" stays
    // whole. The entry names are built on it.
    const QString letter = name.section(QLatin1Char('/'), -1);
    CRecoveryWizard wizard({image}, test::EmptyMachine(machine.path()));
    QStringList shown;
    QStringList panels;
    // Neither a row nor the -1 that stands for no choice, so a script that never ran cannot pass.
    int chosenAtStart = -2;
    bool processing = false;
    bool found = false;
    QStringList names;
    std::uint64_t scannedStart = 0;
    QString failure;

    // QVERIFY leaves by a plain return, which a lambda returning bool cannot do, so a failure
    // travels out in a string.
    test::RunModalScript([&](QWidget* modal) {
      auto* drives = qobject_cast<CDriveSelectDialog*>(modal);
      if (drives == nullptr) return false;
      if (!QTest::qWaitFor([&] { return !drives->Entries().empty(); }, 10000)) {
        failure = QStringLiteral("the drive page listed nothing");
        return true;
      }
      // Read before the loop below chooses other rows.
      chosenAtStart = drives->ChosenRow();
      auto* tree = drives->findChild<CStateIconTree*>();
      auto* model = qobject_cast<QStandardItemModel*>(tree->model());
      QStandardItem* computer = model->item(0);
      for (int row = 0; row < computer->rowCount(); ++row) shown << computer->child(row)->text();
      auto* panel = drives->findChild<QLabel*>(QStringLiteral("informationPanel"));
      for (int row = 0; row < computer->rowCount(); ++row) {
        drives->ChooseEntry(row);
        panels << (panel ? panel->text() : QString());
      }
      const QModelIndex second = computer->child(1)->index();
      tree->setCurrentIndex(second);
      test::ClickStateIcon(tree, second);
      // Armed before the click on Next that brings up the scan. The callback copies the names and
      // the start sector out of the wizard's own recovery.
      test::FollowScan(&processing, &found, [&](QWidget*) {
        scannedStart = wizard.TheRecovery().VolumeContext.Partition.StartSector;
        WalkTree(wizard.TheRecovery().Tree.RootItem, [&](const RecoveredItem* item, int) {
          names << QString::fromStdString(ToUtf8(item->Name));
          return true;
        });
      });
      QTest::mouseClick(ButtonNamed(drives, 1009), Qt::LeftButton);
      return true;
    });
    wizard.Start();
    QVERIFY(test::RunWizard(wizard, 120000));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The numbers are partition numbers, not rows: logical volumes in an MBR table count from 5,
    // so 2 is followed by 5.
    const QStringList expected = {
        UiFormat(1005, letter + QStringLiteral(" 1"), QStringLiteral("FAT16")),
        UiFormat(1005, letter + QStringLiteral(" 2"), QStringLiteral("NTFS")),
        UiFormat(1005, letter + QStringLiteral(" 5"), QStringLiteral("FAT")),
        UiFormat(1005, letter + QStringLiteral(" 6"), QStringLiteral("Linux"))};
    QCOMPARE(shown, expected);
    QCOMPARE(chosenAtStart, 0);  // the image's first volume, as a named image comes chosen
    // Guards the fixed indexes used below.
    QCOMPARE(panels.size(), 4);
    QVERIFY2(panels[0].contains(QStringLiteral("5A5A0003")), qPrintable(panels[0]));
    QVERIFY2(panels[0].contains(QStringLiteral("32.23 MB")), qPrintable(panels[0]));
    QVERIFY2(panels[1].contains(QStringLiteral("8.00 MB")), qPrintable(panels[1]));
    QVERIFY2(panels[1].contains(QStringLiteral("NTFS")), qPrintable(panels[1]));
    QVERIFY2(panels[2].contains(QStringLiteral("5A5A0004")), qPrintable(panels[2]));
    for (const QString& panel : panels) {
      // A raw image names no container.
      QCOMPARE(panel.contains(UiString(1373) + format), format != QStringLiteral("raw"));
      // With an empty md5 this looks for the label alone, so the rows without a hash show that the
      // label is absent too.
      QCOMPARE(panel.contains(UiString(1374) + md5), !md5.isEmpty());
    }

    QVERIFY(processing);
    QVERIFY(found);
    // The NTFS volume's deleted file, and nothing of the FAT16 volume before it.
    QVERIFY2(names.contains(QStringLiteral("gone.txt")), qPrintable(names.join(QLatin1Char(','))));
    QVERIFY(!names.contains(QStringLiteral("XONE.TXT")));
    // At 512 bytes a sector this is 34 MiB, past the end of the first volume's 32.23 MB.
    QCOMPARE(scannedStart, std::uint64_t{69632});
  }
};

// The Q_OBJECT class lives in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestDiskImageVolumes)
#include "test_disk_image_volumes.moc"
