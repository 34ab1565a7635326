// What a screen reader is told: the names and values of the pages' controls follow their texts
// as they change, every control without a text of its own has a name, and Tab reaches every
// control in the order the page shows them.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "found_tree_support.h"
#include "gui_test_support.h"
#include "item_view_support.h"
#include "processing_support.h"
#include "scan/recovery.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/find_dialog.h"
#include "ui/found_models.h"
#include "ui/hover_button.h"
#include "ui/physical_drives_dialog.h"
#include "ui/processing_animation.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/saving_options_sheet.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"
#include "wizard_support.h"

using namespace velmora;
using namespace velmora::ui;
using namespace velmora::test;

namespace {

// A root with one folder and three files.
void MakeTree(Recovery& recovery) {
  RecoveredItem* root = test::NewRoot(recovery);
  RecoveredItem* docs = test::AddItem(recovery, root, u"Docs", true);
  test::AddItem(recovery, docs, u"inside.txt", false, 100);
  test::AddItem(recovery, root, u"a.txt", false, 1024);
  test::AddItem(recovery, root, u"b.txt", false, 2048);
}

QString Name(QObject* object) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
  return face != nullptr ? face->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

template <class Widget = QLabel>
Widget* Child(QWidget* page, const char* name) {
  return page->findChild<Widget*>(QString::fromLatin1(name));
}

// Parts of a control (a view's viewport and scroll bars, a spin box's line) are its own.
bool InsideAControl(QWidget* widget, QWidget* root) {
  for (QWidget* up = widget->parentWidget(); up != nullptr && up != root; up = up->parentWidget()) {
    if (qobject_cast<QAbstractItemView*>(up) || qobject_cast<QAbstractSpinBox*>(up) ||
        qobject_cast<QComboBox*>(up)) {
      return true;
    }
  }
  return false;
}

// The visible controls of `root` a screen reader finds without a name: focusable ones, images
// and progress. A combo box reads its choice on this platform and is named by its label.
QStringList Unnamed(QWidget* root) {
  QStringList unnamed;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    // A tab widget and its bar are read by the names of their tabs.
    if (!widget->isVisible() || InsideAControl(widget, root) || qobject_cast<QTabBar*>(widget) ||
        qobject_cast<QTabWidget*>(widget)) {
      continue;
    }
    auto* label = qobject_cast<QLabel*>(widget);
    const bool image = label != nullptr && !label->pixmap().isNull();
    const bool control = widget->focusPolicy() != Qt::NoFocus ||
                         qobject_cast<QProgressBar*>(widget) ||
                         qobject_cast<ProcessingAnimation*>(widget) || image;
    if (!control) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face != nullptr && !face->text(QAccessible::Name).trimmed().isEmpty()) continue;
    if (face != nullptr && qobject_cast<QComboBox*>(widget) &&
        !face->relations(QAccessible::Labelled).isEmpty())
      continue;
    unnamed << QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()),
                                           widget->objectName());
  }
  return unnamed;
}

// The widgets Tab visits from `first` until it comes back to it.
QList<QWidget*> TabChain(QWidget* first) {
  QList<QWidget*> chain;
  first->setFocus(Qt::TabFocusReason);
  if (!QTest::qWaitFor([first] { return first->hasFocus(); }, 2000)) return chain;
  for (int i = 0; i < 30; ++i) {
    chain << QApplication::focusWidget();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == first) break;
  }
  return chain;
}

}  // namespace

class TestAccessibility : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCursor::setPos(5000, 5000); }

  void foundPageCountsAreReadAsTheyChange() {
    Recovery recovery;
    MakeTree(recovery);
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QLabel* files = Child(&page, "selectedFiles");
    QLabel* data = Child(&page, "selectedData");
    QCOMPARE(Name(files), QStringLiteral("Selected File(s)      : [0]"));
    page.List()->setFocus();
    page.List()->setCurrentIndex(ChildNamed(page.ListModel(), {}, QStringLiteral("a.txt")));
    QTest::keyClick(page.List(), Qt::Key_Space);
    QCOMPARE(files->text(), QStringLiteral("Selected File(s)      : [1]"));
    QCOMPARE(Name(files), files->text());
    QCOMPARE(Name(data), QStringLiteral("Selected Data        : [1.00 KB]"));
    QCOMPARE(Name(Child(&page, "selectedFolders")), UiFormat(233, 1));
    QCOMPARE(Name(Child(&page, "totalData")), Child(&page, "totalData")->text());
    // The views have no label on this page: they are named for what they hold.
    QCOMPARE(Name(page.Tree()), UiString(1343));
    QCOMPARE(Name(page.List()), UiString(1344));
    QCOMPARE(Name(page.FindNextButton()), UiString(236));
    QCOMPARE(Unnamed(&page), QStringList());
  }

  void processingValuesAreReadAsTheyChange() {
    Recovery recovery;
    ScanSource source;
    source.FileSystem = QStringLiteral("FAT32");
    source.SizeText = QStringLiteral("[64.00 MB]");
    CVelmoraQelProcessingDialog page(recovery, MODE_SCAN, source);
    QLabel* totals = Child(&page, "totalsLine");
    QVERIFY(totals->text().contains(QStringLiteral("FAT32")));
    QCOMPARE(Name(totals), totals->text());
    QCOMPARE(Name(Child(&page, "elapsedTime")), QStringLiteral("00:00:00"));
    QCOMPARE(Name(Child(&page, "statusLine")), UiString(220));
    auto* bar = Child<QProgressBar>(&page, "progressBar");
    QAccessibleInterface* barFace = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(barFace != nullptr && barFace->valueInterface() != nullptr);
    page.SendMessage(WM_WORKER_PROGRESS, 37, 100);
    QTRY_COMPARE(Child(&page, "percentage")->text(), QStringLiteral("37%"));
    QCOMPARE(Name(Child(&page, "percentage")), QStringLiteral("37%"));
    QCOMPARE(barFace->valueInterface()->currentValue().toInt(), 37);
    QCOMPARE(barFace->valueInterface()->maximumValue().toInt(), 100);
    QCOMPARE(bar->text(), QStringLiteral("37%"));
    QCOMPARE(Name(bar), UiString(1341));
  }

  void pauseIsReadAsResumeWhilePaused() {
    ScanSource source;
    QVERIFY(OpenGatedDrive(gated, FixturePath(QStringLiteral("fat16.img")).toStdString(), &source));
    GateDevice::Shut();
    CRecoveryWizard wizard(gated);
    CVelmoraQelProcessingDialog& page = *wizard.ShowProcessingPage(MODE_SCAN, source);
    QStringList names;
    QTimer::singleShot(50, &page, [&] {
      auto* pause = Child<QPushButton>(&page, "pauseButton");
      names << Name(pause);
      QTest::mouseClick(pause, Qt::LeftButton);
      names << Name(pause);
      QTest::mouseClick(pause, Qt::LeftButton);
      names << Name(pause);
      RunModalScript([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        return true;
      });
      LeaveNextFoundPage();
      GateDevice::Open();
    });
    QVERIFY(RunWizard(wizard));
    QCOMPARE(names, (QStringList{QStringLiteral("Pause"), QStringLiteral("Resume"),
                                 QStringLiteral("Pause")}));
  }

  void findOptionsButtonIsReadAsItReads() {
    Recovery recovery;
    CFindDialog dialog(recovery.Tree.Find);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* options = Child<QPushButton>(&dialog, "options");
    QCOMPARE(Name(options), QStringLiteral("Options>>"));
    QTest::mouseClick(options, Qt::LeftButton);
    QCOMPARE(Name(options), QStringLiteral("<<Options"));
    // The pattern box is named by its label, without the mnemonic.
    QCOMPARE(Name(Child<QWidget>(&dialog, "pattern")), QStringLiteral("Find what"));
    QCOMPARE(Unnamed(&dialog), QStringList());
  }

  void dialogsNameEveryControl() {
    Recovery recovery;
    CSavingOptionsSheet options(recovery.VolumeContext);
    options.show();
    QVERIFY(QTest::qWaitForWindowExposed(&options));
    QCOMPARE(Unnamed(&options), QStringList());
    // The made-up machine has no disks, which the dialog says as it opens.
    AnswerNextModal([](QWidget* modal) {
      if (auto* box = qobject_cast<QMessageBox*>(modal))
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    CPhysicalDrivesDialog disks(recovery, EmptyMachine(machine.path()));
    disks.show();
    QVERIFY(QTest::qWaitForWindowExposed(&disks));
    QCOMPARE(Unnamed(&disks), QStringList());
    QCOMPARE(Name(disks.findChild<QAbstractItemView*>()), UiString(214));
  }

  void tabReachesEveryControlInTheOrderShown() {
    Recovery recovery;
    MakeTree(recovery);
    CVelmoraDataFoundDialog page(recovery);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // Find Next and Save are disabled until a search and a tick; Locate source shows only for
    // a saved scan without its source.
    const QList<QWidget*> expected{page.Tree(),
                                   page.List(),
                                   Child<QWidget>(&page, "help"),
                                   Child<QWidget>(&page, "find"),
                                   Child<QWidget>(&page, "filter"),
                                   Child<QWidget>(&page, "saveScan"),
                                   Child<QWidget>(&page, "back"),
                                   Child<QWidget>(&page, "exit")};
    QCOMPARE(TabChain(page.Tree()), expected);

    CVelmoraQelProcessingDialog processing(recovery, MODE_NONE);
    processing.show();
    QVERIFY(QTest::qWaitForWindowActive(&processing));
    QCOMPARE(Unnamed(&processing), QStringList());
    auto* help = Child<QWidget>(&processing, "helpButton");
    QCOMPARE(TabChain(help), (QList<QWidget*>{help, Child<QWidget>(&processing, "pauseButton"),
                                              Child<QWidget>(&processing, "stopButton")}));
  }

 private:
  Recovery gated;  // outlives the scan's worker
  QTemporaryDir machine;
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
