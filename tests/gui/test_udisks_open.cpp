// Reading a device through udisks2 as a user who may not open it: on a private system bus with
// udisksd, a mocked polkit and a loop device, started by udisks_sandbox.sh. Setting that up needs
// root; the page then runs in a child copy of this program as the user "nobody", as a desktop
// user outside the disk group would run it.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cerrno>
#include <functional>
#include <memory>

#include "gui_test_support.h"
#include "processing_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "ui/drive_select_dialog.h"
#include "ui/recovery_wizard.h"
#include "ui/udisks_opener.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"
#include "wizard_support.h"
#include "worker/worker_page.h"

using namespace velmora;
using namespace velmora::ui;
using velmora::test::AnswerNextModal;
using velmora::test::CountItems;
using velmora::test::FixturePath;
using velmora::test::FollowScan;
using velmora::test::MissingTools;
using velmora::test::SaveScreenshot;

namespace {

constexpr auto kChildLoop = "VELMORA_UDISKS_LOOP";        // set in the child: the device
constexpr auto kChildItems = "VELMORA_UDISKS_ITEMS";      // what a direct scan found
constexpr auto kChildSandbox = "VELMORA_UDISKS_SANDBOX";  // the sandbox folder

std::uint64_t ScanAndCount(Recovery& recovery) {
  SilentPage page;
  page.WorkerActive = 1;
  ScanThreadProc(recovery, page, 1);
  page.WorkerActive = 0;
  return velmora::test::CountItems(recovery);
}

QString RefusedText(int reasonId) {
  return UiString(289) + QStringLiteral("\n\n") + UiString(reasonId) + QLatin1Char(' ') +
         UiString(1012);
}

}  // namespace

// Runs as "nobody" in the child: the page, a click on the device's state icon, Next.
class TestUdisksAsUser : public QObject {
  Q_OBJECT

  Recovery recovery;

 private slots:
  void initTestCase() {
    QCursor::setPos(5000, 5000);
    loop = qEnvironmentVariable(kChildLoop);
    QVERIFY(geteuid() != 0);
    // The device itself refuses us.
    const int fd = ::open(loop.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    QCOMPARE(fd, -1);
    QCOMPARE(errno, EACCES);
  }

  void allowed() {
    // The scan runs on the device as on the image, onto the found-data page.
    bool processing = false;
    bool found = false;
    QString failure;
    QVERIFY2(!ChooseLoopAndPressNext(&failure, [&] { FollowScan(&processing, &found); }),
             qPrintable(failure));
    QVERIFY(processing && found);
    QCOMPARE(recovery.VolumeContext.Partition.FileSystem, FS_FAT16);
    QCOMPARE(QString::fromStdString(recovery.VolumeContext.DevicePath), loop);
    QCOMPARE(CountItems(recovery), qEnvironmentVariable(kChildItems).toULongLong());
    CloseVolume(recovery);
  }

  void refused() {
    QString failure;
    QVERIFY(ChooseLoopAndPressNext(&failure));
    QCOMPARE(failure, RefusedText(1011));
    QVERIFY(recovery.VolumeContext.DeviceHandle == nullptr);
  }

  void absent() {
    QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=") +
                                                             qEnvironmentVariable(kChildSandbox) +
                                                             QStringLiteral("/no_such_socket"),
                                                         QStringLiteral("none"));
    QString failure;
    QVERIFY(OpenForReading(loop.toStdString(), nullptr, failure, none) == nullptr);
    QCOMPARE(failure, RefusedText(1010));
  }

 private:
  // Opens the drive page, chooses the loop device by its state icon and presses Next. Returns
  // whether a message box came up, with its text in `failure`.
  // `follow`, when given, answers what comes after Next instead of a message box.
  bool ChooseLoopAndPressNext(QString* failure, const std::function<void()>& follow = {}) {
    CRecoveryWizard wizard(recovery);
    CDriveSelectDialog& page = *wizard.ShowDrivePage();
    if (!QTest::qWaitForWindowExposed(&page) ||
        !QTest::qWaitFor([&] { return !page.Entries().empty(); }, 10000)) {
      *failure = QStringLiteral("the page listed nothing");
      return false;
    }
    auto* tree = page.findChild<QTreeView*>();
    int row = -1;
    for (std::size_t i = 0; i < page.Entries().size(); ++i)
      if (QString::fromStdString(page.Entries()[i].Info.DevicePath) == loop)
        row = static_cast<int>(i);
    if (row < 0) {
      *failure = QStringLiteral("the loop device is not listed");
      return false;
    }
    const QModelIndex index = tree->model()->index(row, 0, tree->model()->index(0, 0));
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->style()
                          ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree)
                          .center());
    QPushButton* next = nullptr;
    for (auto* button : page.findChildren<QPushButton*>())
      if (button->text() == UiString(1009)) next = button;
    if (next == nullptr || !next->isEnabled()) {
      *failure = QStringLiteral("Next is not enabled");
      return false;
    }
    if (follow) {
      follow();
      QTest::mouseClick(next, Qt::LeftButton);
      if (!velmora::test::RunWizard(wizard)) *failure = QStringLiteral("the wizard did not end");
      return false;
    }
    // Shared with the answer, which outlives this call when no box comes.
    struct Seen {
      bool active = true;
      bool shown = false;
      QString text;
    };
    auto seen = std::make_shared<Seen>();
    AnswerNextModal(
        [seen](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          if (box == nullptr || !seen->active) return;
          seen->shown = true;
          seen->text = box->text();
          SaveScreenshot(box, QStringLiteral("drive_select_udisks_refused"));
          QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        },
        &page, 3000);
    QTest::mouseClick(next, Qt::LeftButton);
    seen->active = false;
    *failure = seen->text;
    if (seen->shown && next->isEnabled()) *failure += QStringLiteral(" (and Next stayed enabled)");
    return seen->shown;
  }

  QString loop;
};

// Runs as root: sets up the sandbox, runs each case in the child, stops the sandbox.
class TestUdisksOpen : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Recovery recovery;
    // Not a missing package: only root can start these.
    if (geteuid() != 0)
      QSKIP(
          "needs root: the test starts its own system bus, polkitd mock, udevd, loop device and "
          "udisksd");
    // The packages scripts/setup installs for the sandbox.
    VELMORA_QREQUIRE_INSTALLED(MissingTools(
        {QStringLiteral("dbus-daemon"), QStringLiteral("losetup"), QStringLiteral("udevadm"),
         QStringLiteral("gdbus"), QStringLiteral("dbus-send"), QStringLiteral("setpriv")}));
    VELMORA_QREQUIRE_INSTALLED(QFile::exists(QStringLiteral("/usr/libexec/udisks2/udisksd"))
                                   ? QString()
                                   : QStringLiteral("not installed: udisks2"));
    VELMORA_QREQUIRE_INSTALLED(
        QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) == 0
            ? QString()
            : QStringLiteral("not installed: python3-dbusmock"));

    // The bus socket and the child's screenshots live here, and "nobody" must reach them.
    QVERIFY(QFile::setPermissions(
        sandbox.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
    QProcess start;
    start.start(Script(), {QStringLiteral("start"), sandbox.path(),
                           FixturePath(QStringLiteral("fat16.img"))});
    QVERIFY(start.waitForFinished(60000));
    started = true;
    const QString output = QString::fromLocal8Bit(start.readAllStandardOutput());
    // Everything is installed, but this machine (a container without udev or loop devices, say)
    // cannot run the sandbox.
    if (start.exitCode() != 0)
      QSKIP(qPrintable(QStringLiteral("the udisks2 sandbox could not start here: ") +
                       QString::fromLocal8Bit(start.readAllStandardError())));
    for (const QString& line : output.split(QLatin1Char('\n'))) {
      if (line.startsWith(QLatin1String("BUS="))) bus = line.mid(4);
      if (line.startsWith(QLatin1String("LOOP="))) loop = line.mid(5);
    }
    QVERIFY(!bus.isEmpty() && !loop.isEmpty());

    // What the same image gives when read directly, for the child to compare the device with.
    QVERIFY(
        OpenLogicalDrive(recovery, FixturePath(QStringLiteral("fat16.img")).toStdString()).Ok());
    directItems = ScanAndCount(recovery);
    QVERIFY(directItems > 0);
    CloseVolume(recovery);
  }

  void cleanupTestCase() {
    if (started) QProcess::execute(Script(), {QStringLiteral("stop"), sandbox.path()});
  }

  void allowedRequestScansTheDevice() {
    Allow(true);
    RunAsUser(QStringLiteral("allowed"));
  }

  void refusedRequestShowsWhatToDo() {
    Allow(false);
    RunAsUser(QStringLiteral("refused"));
  }

  void absentServiceShowsWhatToDo() { RunAsUser(QStringLiteral("absent")); }

  void rootOpensTheDeviceItself() {
    Allow(false);  // udisks2 would refuse: it is not asked
    QString failure;
    QVERIFY(OpenForReading(loop.toStdString(), nullptr, failure) != nullptr);
    QVERIFY(failure.isEmpty());
  }

 private:
  static QString Script() { return QStringLiteral(QT_TESTCASE_SOURCEDIR "/gui/udisks_sandbox.sh"); }

  void Allow(bool yes) {
    QCOMPARE(QProcess::execute(Script(), {QStringLiteral("allow"), sandbox.path(),
                                          yes ? QStringLiteral("yes") : QStringLiteral("no")}),
             0);
  }

  void RunAsUser(const QString& testCase) {
    const QString shots = sandbox.filePath(QStringLiteral("shots"));
    const QString runtime = sandbox.filePath(QStringLiteral("runtime"));
    for (const QString& dir : {shots, runtime}) {
      QDir().mkpath(dir);
      QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), dir}) ==
              0);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus);
    env.insert(QString::fromLatin1(kChildLoop), loop);
    env.insert(QString::fromLatin1(kChildItems), QString::number(directItems));
    env.insert(QString::fromLatin1(kChildSandbox), sandbox.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (env.contains(QStringLiteral("VELMORA_SCREENSHOT_DIR")))
      env.insert(QStringLiteral("VELMORA_SCREENSHOT_DIR"), shots);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
         QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(), testCase});
    QVERIFY(child.waitForFinished(180000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitCode() == 0, qPrintable(output));
    // The child's screenshots join the others.
    const QString target = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!target.isEmpty()) {
      for (const QString& name : QDir(shots).entryList(QDir::Files)) {
        QFile::remove(QDir(target).filePath(name));
        QFile::copy(QDir(shots).filePath(name), QDir(target).filePath(name));
      }
    }
  }

  QTemporaryDir sandbox;
  bool started = false;
  QString bus;
  QString loop;
  std::uint64_t directItems = 0;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (qEnvironmentVariableIsSet(kChildLoop)) {
    TestUdisksAsUser user;
    return QTest::qExec(&user, argc, argv);
  }
  TestUdisksOpen root;
  return QTest::qExec(&root, argc, argv);
}

#include "test_udisks_open.moc"
