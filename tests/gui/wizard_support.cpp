/*
 * Answers modal windows in GUI tests from a polling timer, which keeps firing inside a dialog's
 * own event loop while the code that opened it is blocked. FollowScan is a script run by
 * RunModalScript and reports through the caller's pointers, so those must outlive the polling. A
 * script is set up first; the action that opens the windows comes after.
 */
#include "wizard_support.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <memory>

#include "gui_test_support.h"
#include "ui/data_found_dialog.h"
#include "ui/processing_dialog.h"
#include "ui/recovery_wizard.h"

namespace velmora::test {

bool RunWizard(ui::CRecoveryWizard& wizard, int timeoutMs) {
  return QTest::qWaitFor([&] { return wizard.Ended(); }, timeoutMs);
}

void AtPageEnd(QWidget* page, std::function<void()> atEnd) {
  auto* dialog = qobject_cast<QDialog*>(page);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [atEnd = std::move(atEnd)](int) { atEnd(); });
}

void RunModalScript(std::function<bool(QWidget*)> handle, int timeoutMs) {
  auto handled = std::make_shared<QSet<QWidget*>>();
  auto done = std::make_shared<bool>(false);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!*done && modal != nullptr && modal->isVisible() && !handled->contains(modal) &&
        !AnsweredByWaitingAnswer(modal)) {
      // Both the entry and the connection are made before `handle` runs, since the handler may
      // close the window and the pointer could be dead afterwards.
      handled->insert(modal);
      // A later window may be made at the address of one that is gone (pages on the stack).
      QObject::connect(modal, &QObject::destroyed, timer,
                       [handled, modal] { handled->remove(modal); });
      *done = handle(modal);
    }
    // A timeout stops the polling without reporting it, so a test sees only what its handler
    // recorded. The timer is inside its own signal here, hence deleteLater.
    if (*done || clock->elapsed() > timeoutMs) timer->deleteLater();
  });
  timer->start();
}

void FollowScan(bool* processing, bool* found, std::function<void(QWidget*)> check) {
  RunModalScript([=](QWidget* modal) {
    if (auto* page = qobject_cast<ui::CVelmoraQelProcessingDialog*>(modal)) {
      *processing = page->isVisible();
      // False keeps the script alive for the message boxes and the found-data page that may
      // follow.
      return false;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      // A fast scan may put up its message before the page itself was polled.
      if (qobject_cast<ui::CVelmoraQelProcessingDialog*>(box->parentWidget()) != nullptr)
        *processing = true;
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      return false;
    }
    if (auto* page = qobject_cast<ui::CVelmoraDataFoundDialog*>(modal)) {
      *found = true;
      if (check) check(page);
      QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("exit")), Qt::LeftButton);
      return true;
    }
    return false;
  });
}

}  // namespace velmora::test
