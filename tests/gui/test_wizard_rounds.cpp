// The whole wizard in one process, as a user goes round it: five scans of an image, each left
// with Back for a new drive page, then a save back onto a new found-data page. Every page and
// every worker's thread is gone once the next page is up, so that neither the threads of the
// process nor its top-level windows grow from round to round.
#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <chrono>
#include <thread>

#include "gui_test_support.h"
#include "item_view_support.h"
#include "processing_support.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "ui/found_models.h"
#include "ui/local_drive_page.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/saving_options_sheet.h"
#include "ui/state_icon_tree.h"
#include "ui/ui_resources.h"
#include "wizard_support.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

constexpr int kScanRounds = 5;

// Qt's own pool (it scales the pages' images) keeps idle threads for a while, as many as it
// happened to need: they are let go first, so that only threads that stay are counted.
int TaskCount() {
  return static_cast<int>(
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Qt's own pool (it scales the pages' images) keeps idle threads for a while, as many as it
// happened to need: they are let go first, and given a moment to leave the kernel's list (a
// pool thread is waited for before it has quite exited), so that only threads that stay count.
int ThreadCount() {
  QThreadPool::globalInstance()->waitForDone();
  int count = TaskCount();
  for (int quiet = 0, waited = 0; quiet < 5 && waited < 200; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int now = TaskCount();
    quiet = now == count ? quiet + 1 : 0;
    count = now;
  }
  return count;
}

int TopLevelCount() { return static_cast<int>(QApplication::topLevelWidgets().size()); }

QPushButton* ButtonNamed(QWidget* page, int textId) {
  for (auto* button : page->findChildren<QPushButton*>())
    if (button->text() == UiString(textId)) return button;
  return nullptr;
}

// Stands in for the file browser the save opens at its end.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> Opened;
 public slots:
  void Open(const QUrl& url) { Opened << url; }
};

struct Counts {
  int threads = 0;
  int topLevels = 0;
};

}  // namespace

class TestWizardRounds : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls_, "Open"); }
  void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  void roundsLeaveNoThreadsOrWindowsBehind() {
    // A machine without drives of its own: the image is the only entry.
    QTemporaryDir machine;
    const SystemRoots roots = test::EmptyMachine(machine.path());
    QTemporaryDir destination;
    QVERIFY(destination.isValid());

    const QString image = test::FixturePath(QStringLiteral("found.img"));
    CRecoveryWizard wizard({image}, roots);
    int scansCompleted = 0;
    int foundPages = 0;
    bool saveCompleted = false;
    QList<Counts> rounds;  // taken on each found-data page
    QString failure;

    test::RunModalScript(
        [&](QWidget* modal) {
          if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->text() == UiString(221)) ++scansCompleted;
            if (box->text() == UiString(198)) saveCompleted = true;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            return false;
          }
          if (auto* drives = qobject_cast<CDriveSelectDialog*>(modal)) {
            // Its list loads from the event loop; Back's page lists the image, not chosen.
            if (!QTest::qWaitFor([&] { return !drives->Entries().empty(); }, 10000)) {
              failure = QStringLiteral("the drive page listed nothing");
              return true;
            }
            if (drives->ChosenRow() < 0) {
              auto* tree = drives->findChild<CStateIconTree*>();
              auto* model = qobject_cast<QStandardItemModel*>(tree->model());
              const QModelIndex entry = model->item(0)->child(0)->index();
              tree->setCurrentIndex(entry);
              test::ClickStateIcon(tree, entry);
            }
            QTest::mouseClick(ButtonNamed(drives, 1009), Qt::LeftButton);
            return false;
          }
          if (auto* sheet = qobject_cast<CSavingOptionsSheet*>(modal)) {
            // "Choose folder..." and the temporary folder typed into the file dialog.
            test::AnswerNextModal(
                [&](QWidget* dialog) {
                  auto* files = qobject_cast<QFileDialog*>(dialog);
                  QVERIFY(files);
                  auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                  QVERIFY(name);
                  name->setText(destination.path());
                  QTest::keyClick(name, Qt::Key_Return);
                },
                sheet);
            CFolderList* list = sheet->LocalPage()->DriveList();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_End);
            if (list->Folder() != destination.path()) {
              failure = QStringLiteral("the folder was not chosen: ") + list->Folder();
              return true;
            }
            QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
            return false;
          }
          if (auto* found = qobject_cast<CVelmoraDataFoundDialog*>(modal)) {
            ++foundPages;
            rounds << Counts{ThreadCount(), TopLevelCount()};
            if (foundPages < kScanRounds) {
              QTest::mouseClick(found->findChild<QPushButton*>(QStringLiteral("back")),
                                Qt::LeftButton);
              return false;
            }
            if (foundPages == kScanRounds) {
              // Tick the first folder below the root, then Save.
              const QModelIndex root = found->TreeModel()->index(0, 0);
              test::ClickPart(found->Tree(), found->TreeModel()->index(0, 0, root),
                              QStyle::SE_ItemViewItemCheckIndicator);
              // From the event loop: the options wait in a loop of their own, where this script
              // answers them.
              QTimer::singleShot(
                  0, found, [found] { QTest::mouseClick(found->SaveButton(), Qt::LeftButton); });
              return false;
            }
            QTest::mouseClick(found->findChild<QPushButton*>(QStringLiteral("exit")),
                              Qt::LeftButton);
            return true;
          }
          return false;
        },
        120000);
    wizard.Start();
    QVERIFY(test::RunWizard(wizard, 120000));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(scansCompleted, kScanRounds);
    QVERIFY(saveCompleted);
    QCOMPARE(foundPages, kScanRounds + 1);
    QCOMPARE(urls_.Opened.size(), 1);
    QVERIFY(!QDir(destination.path()).isEmpty());

    QStringList measured;
    for (const Counts& round : rounds)
      measured << QStringLiteral("%1 threads, %2 windows").arg(round.threads).arg(round.topLevels);
    qInfo("after each round: %s", qPrintable(measured.join(QStringLiteral("; "))));
    for (int i = 1; i < rounds.size(); ++i) {
      QCOMPARE(rounds[i].threads, rounds[0].threads);
      QCOMPARE(rounds[i].topLevels, rounds[0].topLevels);
    }
  }

 private:
  UrlRecorder urls_;
};

QTEST_MAIN(TestWizardRounds)
#include "test_wizard_rounds.moc"
