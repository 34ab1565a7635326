// What the GUI tests share: fixture paths, answering modal dialogs, and screenshots for review.
#pragma once

#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>

#include "platform/system_roots.h"

class QWidget;

namespace velmora::test {

// Full path of an unpacked fixture image (build/fixtures/NAME); a missing one fails the test.
QString FixturePath(const QString& name);

// Oracle and sandbox tools that scripts/setup installs: when VELMORA_REQUIRE_ORACLES is set (as
// scripts/test does), a missing one fails the test instead of skipping it.
bool OraclesRequired();
// "not installed: A, B" for the programs of `tools` that are not on the PATH; empty when all are.
QString MissingTools(const QStringList& tools);

// Calls `answer` with the next modal widget that is not `current` (a message box or dialog the
// code under test is about to open), once it is shown. Polls from the event loop, so call it
// before the action that opens the dialog.
void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* current = nullptr,
                     int timeoutMs = 10000);
// Whether `modal` is the one a waiting AnswerNextModal will take: scripts that answer modal
// windows in turn leave it alone, or both would answer it, whichever polled first.
bool AnsweredByWaitingAnswer(QWidget* modal);

// Saves `widget` as NAME.png into $VELMORA_SCREENSHOT_DIR when that is set (scripts/screenshots).
void SaveScreenshot(QWidget* widget, const QString& name);

// Roots of a machine without drives of its own, made in `machine`: an empty sysfs and mount
// table, so a drive page lists only the images it is given.
SystemRoots EmptyMachine(const QString& machine);

}  // namespace velmora::test

// Skips the test function when `missing` (what is not installed, as MissingTools says it) is not
// empty, or fails it when VELMORA_REQUIRE_ORACLES is set.
#define VELMORA_QREQUIRE_INSTALLED(missing)                                                      \
  do {                                                                                           \
    const QString velmora_missing_ = (missing);                                                  \
    if (velmora_missing_.isEmpty()) break;                                                       \
    if (::velmora::test::OraclesRequired())                                                      \
      QFAIL(qPrintable(velmora_missing_ + QStringLiteral(" (VELMORA_REQUIRE_ORACLES is set)"))); \
    QSKIP(qPrintable(velmora_missing_));                                                         \
  } while (0)
