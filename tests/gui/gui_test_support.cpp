/*
 * Supports GUI tests with fixture and tool lookup, dialog answers, screenshots and a driveless
 * machine. Dialog answers run from a timer in the event loop, since the code that opens a modal
 * blocks its caller. Each wait is recorded in one static multiset until it ends, and
 * AnsweredByWaitingAnswer reads that set to keep two answerers off the same window.
 */
#include "gui_test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <set>

namespace velmora::test {

QString FixturePath(const QString& name) {
  const QString path = QStringLiteral(VELMORA_FIXTURE_DIR) + QLatin1Char('/') + name;
  if (!QFileInfo(path).isReadable()) {
    // qFail records the failure but does not leave the function, so the path is still returned and
    // the caller runs on with it.
    QTest::qFail(
        qPrintable(QStringLiteral("missing fixture image %1 (the build unpacks it)").arg(path)),
        __FILE__, __LINE__);
  }
  return path;
}

// A variable set to an empty value counts as not set.
bool OraclesRequired() { return !qEnvironmentVariableIsEmpty("VELMORA_REQUIRE_ORACLES"); }

QString MissingTools(const QStringList& tools) {
  QStringList missing;
  for (const QString& tool : tools) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) missing << tool;
  }
  return missing.isEmpty() ? QString()
                           : QStringLiteral("not installed: ") + missing.join(QStringLiteral(", "));
}

namespace {

// The `current` window of every AnswerNextModal still waiting for its dialog.
std::multiset<const QWidget*>& WaitingAnswers() {
  // A multiset, because several waits can share one `current`, often null, and each must keep an
  // entry of its own.
  static std::multiset<const QWidget*> waiting;
  return waiting;
}

}  // namespace

void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* current, int timeoutMs) {
  // Owned by the application: a test that ends before the dialog comes frees the poll too.
  auto* poll = new QTimer(qApp);
  QElapsedTimer clock;
  clock.start();
  WaitingAnswers().insert(current);
  QObject::connect(poll, &QTimer::timeout, poll,
                   [poll, answer = std::move(answer), current, timeoutMs, clock]() {
                     poll->setInterval(10);
                     QWidget* modal = QApplication::activeModalWidget();
                     const bool shown = modal != nullptr && modal != current && modal->isVisible();
                     if (shown || clock.elapsed() > timeoutMs) {
                       // The wait ends before `answer` runs: an answer that spins the event loop
                       // would otherwise let this timer fire again and answer twice. On a timeout
                       // the same cleanup happens and `answer` is never called.
                       poll->stop();
                       poll->deleteLater();
                       // Erasing through find removes one entry; erasing by value would also drop
                       // other waits with the same `current`.
                       WaitingAnswers().erase(WaitingAnswers().find(current));
                     }
                     if (shown) answer(modal);
                   });
  poll->start(0);
}

bool AnsweredByWaitingAnswer(QWidget* modal) {
  const auto& waiting = WaitingAnswers();
  // A wait skips only its own `current`. With waits for null and a page, that page is still
  // claimed through the null entry; with the page's entry alone it is not.
  return std::any_of(waiting.begin(), waiting.end(),
                     [modal](const QWidget* current) { return current != modal; });
}

void SaveScreenshot(QWidget* widget, const QString& name) {
  const QByteArray dir = qgetenv("VELMORA_SCREENSHOT_DIR");
  if (dir.isEmpty() || widget == nullptr) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  // Lay out what a change just asked for (a text set, an item added), as the next paint would:
  // a grab alone shows the old geometry.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  widget->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name +
                      QStringLiteral(".png"));
}

SystemRoots EmptyMachine(const QString& machine) {
  const QDir root(machine);
  root.mkpath(QStringLiteral("sys/class/block"));
  root.mkpath(QStringLiteral("sys/block"));
  root.mkpath(QStringLiteral("proc/self"));
  // Opening for writing creates the empty mount table, and the temporary QFile closes it at the
  // end of the statement.
  QFile(root.filePath(QStringLiteral("proc/self/mountinfo"))).open(QIODevice::WriteOnly);
  SystemRoots roots;
  roots.Sys = root.filePath(QStringLiteral("sys")).toStdString();
  roots.Proc = root.filePath(QStringLiteral("proc")).toStdString();
  roots.Dev = root.filePath(QStringLiteral("dev")).toStdString();
  roots.UdevData = root.filePath(QStringLiteral("udev")).toStdString();
  return roots;
}

}  // namespace velmora::test
