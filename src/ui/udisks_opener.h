// Reading a disk device as an ordinary user: when the device itself refuses us, udisks2 hands out
// a read-only descriptor after polkit has asked for the password. As root the device is opened
// directly.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <string>

#include "platform/device.h"

class QWidget;

namespace velmora::ui {

struct UdisksOpenResult {
  enum class Status { Ok, Unavailable, Refused, Failed };
  Status Result = Status::Failed;
  int Fd = -1;        // ours to close when Ok
  QString ErrorName;  // the D-Bus error, when there was one
  QString Message;    // udisks2's own text of it
};

// Asks udisks2 on `bus` for a read-only descriptor of the block device `devicePath`, allowing the
// password prompt and waiting for it up to two minutes. `parent`, when given, is disabled and shows
// the wait cursor meanwhile.
UdisksOpenResult OpenThroughUdisks(const QString& devicePath, QWidget* parent = nullptr,
                                   QDBusConnection bus = QDBusConnection::systemBus());

// Opens `path` read-only for the engine (an image container through its library): directly, or
// through udisks2 when the device refuses a user who is not root. On failure returns null and sets
// `failureText` to what to show the user (string 147 and why, with what to do when permission is
// missing).
std::unique_ptr<Device> OpenForReading(const std::string& path, QWidget* parent,
                                       QString& failureText,
                                       QDBusConnection bus = QDBusConnection::systemBus());

}  // namespace velmora::ui
