/*
 * Takes the single-instance lock at start-up and turns the outcome into a yes or no for the
 * caller. InitInstance() tells the user about every refusal itself, so a false needs no further
 * message. LockFilePath() works out the lock's path from the same folder and name without taking
 * anything.
 */
#include "ui/recovery_app.h"

#include <QApplication>
#include <QFile>
#include <cstring>

#include "ui/ui_resources.h"

namespace velmora::ui {

CRecoveryApp::CRecoveryApp() = default;

CRecoveryApp::~CRecoveryApp() = default;

QString CRecoveryApp::LockFilePath() {
  // An unset and an empty variable are treated alike: both hand LockFolder a null pointer.
  const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
  const std::string folder =
      SingleInstanceLock::LockFolder(runtimeDir.isEmpty() ? nullptr : runtimeDir.constData());
  return QFile::decodeName(
      QByteArray::fromStdString(SingleInstanceLock::LockPath(folder, kMutexName)));
}

bool CRecoveryApp::InitInstance() {
  const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
  const std::string folder =
      SingleInstanceLock::LockFolder(runtimeDir.isEmpty() ? nullptr : runtimeDir.constData());
  switch (lock_.Take(folder, kMutexName)) {
    case SingleInstanceLock::Outcome::Taken:
      return true;
    case SingleInstanceLock::Outcome::HeldByAnother:
      UiMessage(nullptr, 1000, MessageKind::Error);
      return false;
    case SingleInstanceLock::Outcome::Blocked:
      UiMessage(nullptr,
                UiString(1001) + QStringLiteral("\n") +
                    UiString(1090).arg(QFile::decodeName(QByteArray::fromStdString(lock_.Path()))),
                MessageKind::Error);
      return false;
    case SingleInstanceLock::Outcome::Failed:
      break;
  }
  // Reached only through Failed: the text joins the lock's path and the system's description of
  // its error number.
  UiMessage(nullptr,
            UiString(1001) + QStringLiteral("\n") +
                QFile::decodeName(QByteArray::fromStdString(lock_.Path())) + QStringLiteral(": ") +
                QString::fromLocal8Bit(std::strerror(lock_.Error())),
            MessageKind::Error);
  return false;
}

}  // namespace velmora::ui
