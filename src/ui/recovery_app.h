// The application object: one copy at a time. The wizard (CRecoveryWizard) runs the pages
// and owns the recovery they work on.
#pragma once

#include <QString>

#include "platform/single_instance_lock.h"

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
  // The lock file: named after the mutex, in $XDG_RUNTIME_DIR, else /tmp (where a file not of
  // this user's own in its way sends the lock to a name with the user's id).
  static QString LockFilePath();

 private:
  SingleInstanceLock lock_;
};

}  // namespace velmora::ui
