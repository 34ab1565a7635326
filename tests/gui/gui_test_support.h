// What the GUI tests share: fixture paths, answering modal dialogs, and screenshots for review.
#pragma once

#include <functional>

#include <QString>
#include <QTest>

class QWidget;

namespace velmora::test {

// Full path of an unpacked fixture image (build/fixtures/NAME); a missing one fails the test.
QString FixturePath(const QString& name);

// Calls `answer` with the next modal widget that is not `current` (a message box or dialog the
// code under test is about to open), once it is shown. Polls from the event loop, so call it
// before the action that opens the dialog.
void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* current = nullptr,
                     int timeoutMs = 10000);

// Saves `widget` as NAME.png into $VELMORA_SCREENSHOT_DIR when that is set (scripts/screenshots).
void SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace velmora::test
