// The application object: one copy at a time, and the wizard that starts at the drive-selection
// page.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/single_instance_lock.h"
#include "scan/recovery.h"

namespace velmora::ui {

class CRecoveryApp {
 public:
  // Name of the lock that keeps a second copy from running.
  static constexpr const char* kMutexName =
      "GlobalMutexVM-UNDELETE7C2A90E4_31B6_4D85_8E0F_A45C19D2B377";

  CRecoveryApp();
  ~CRecoveryApp();
  CRecoveryApp(const CRecoveryApp&) = delete;
  CRecoveryApp& operator=(const CRecoveryApp&) = delete;

  // Takes the single-instance lock. When another copy holds it, or it cannot be taken, tells the
  // user and returns false: the program should end.
  bool InitInstance();
  // Runs the wizard from the drive-selection page, listing `imageFiles` beside the drives; returns
  // when its last page closes.
  void Run(const QStringList& imageFiles);

  // The lock file: named after the mutex, in $XDG_RUNTIME_DIR, else /tmp (where a file not of
  // this user's own in its way sends the lock to a name with the user's id).
  static QString LockFilePath();

 private:
  SingleInstanceLock lock_;
  // The one recovery of the wizard: every page works on it.
  Recovery recovery_;
};

}  // namespace velmora::ui
