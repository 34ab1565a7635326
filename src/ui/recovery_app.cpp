#include "ui/recovery_app.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "ui/ui_resources.h"

namespace velmora::ui {

CRecoveryApp::CRecoveryApp() = default;

CRecoveryApp::~CRecoveryApp() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

QString CRecoveryApp::LockFilePath() {
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = QStringLiteral("/tmp");
  return QDir(dir).filePath(QString::fromLatin1(kMutexName) + QStringLiteral(".lock"));
}

bool CRecoveryApp::InitInstance() {
  const QByteArray path = QFile::encodeName(LockFilePath());
  // Read-only is enough for flock, and lets a lock file left by another user in /tmp be used;
  // never follow a link planted there.
  int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  }
  if (fd < 0) {
    UiMessage(nullptr, 1001, MessageKind::Error);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    UiMessage(nullptr, error == EWOULDBLOCK ? 1000 : 1001, MessageKind::Error);
    return false;
  }
  lockFd_ = fd;
  return true;
}

}  // namespace velmora::ui
