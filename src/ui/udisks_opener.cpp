/*
 * Opens a disk or image for reading and turns to udisks2 over D-Bus when permission is missing.
 * OpenForReading tries the direct way first and passes only devices on to OpenThroughUdisks, which
 * finds the udisks object, asks it for a descriptor and returns a duplicate of it. D-Bus errors
 * are sorted into refused, unavailable and failed, and OpenForReading picks the user's text by
 * that status. The request can wait on a password prompt while window events are still handled, so
 * callers must expect other program code to run before it returns.
 */
#include "ui/udisks_opener.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <cctype>
#include <cerrno>
#include <utility>

#include "images/image_source.h"
#include "ui/ui_resources.h"
#include "volume/volume_context.h"

namespace velmora::ui {

namespace {

constexpr auto kService = "org.freedesktop.UDisks2";
constexpr auto kManagerPath = "/org/freedesktop/UDisks2/Manager";
constexpr int kPromptTimeoutMs = 2 * 60 * 1000;  // long enough to type a password

// The prefix also matches longer names such as NotAuthorizedDismissed, so a password prompt the
// user closes counts as a refusal.
bool IsRefusal(const QString& name) {
  return name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")) ||
         name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied");
}

// These errors mean that no bus or service was there to answer. A call that timed out is not among
// them and ends up as Failed.
bool IsAbsence(const QString& name) {
  return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
         name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
         name == QLatin1String("org.freedesktop.DBus.Error.NoServer") ||
         name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
         name == QLatin1String("org.freedesktop.DBus.Error.Spawn.ServiceNotFound");
}

UdisksOpenResult FromError(const QDBusMessage& reply) {
  UdisksOpenResult result;
  result.ErrorName = reply.errorName();
  result.Message = reply.errorMessage();
  result.Result = IsRefusal(result.ErrorName)   ? UdisksOpenResult::Status::Refused
                  : IsAbsence(result.ErrorName) ? UdisksOpenResult::Status::Unavailable
                                                : UdisksOpenResult::Status::Failed;
  return result;
}

// udisks2 names block objects after the kernel name; characters other than letters, digits and
// "_" are written as _xx.
QString BlockObjectPath(const QString& devicePath) {
  // Only the last path component counts and links are not followed: "/dev/dm-0" gives "dm-0",
  // which becomes "dm_2d0" because "-" is 0x2d.
  const QByteArray name = QFileInfo(devicePath).fileName().toUtf8();
  QString escaped;
  for (char c : name) {
    // isalnum is undefined for negative values other than EOF, which a plain char can hold for
    // bytes beyond ASCII.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '_') {
      escaped += QLatin1Char(c);
    } else {
      escaped += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0'));
    }
  }
  return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + escaped;
}

// The udisks object of `devicePath`: ResolveDevice follows links such as /dev/disk/by-id/...;
// the name rule serves udisks versions without it.
QString ResolveObject(const QString& devicePath, QDBusConnection& bus, UdisksOpenResult& failure) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kService), QString::fromLatin1(kManagerPath),
      QStringLiteral("org.freedesktop.UDisks2.Manager"), QStringLiteral("ResolveDevice"));
  QVariantMap lookup{{QStringLiteral("path"), devicePath}};
  call << lookup << QVariantMap();
  const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
    const auto paths = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst());
    // The first match is taken. An empty list is a valid answer meaning that the device is
    // unknown, so the name rule is not tried after it.
    if (!paths.isEmpty()) return paths.constFirst().path();
    failure.Result = UdisksOpenResult::Status::Failed;
    failure.Message = QStringLiteral("udisks2 does not know %1").arg(devicePath);
    return {};
  }
  // A missing or refusing service would not serve the next call either, so the search ends here.
  // Other errors, such as an unknown method, go on to the name rule.
  if (IsAbsence(reply.errorName()) || IsRefusal(reply.errorName())) {
    failure = FromError(reply);
    return {};
  }
  return BlockObjectPath(devicePath);
}

}  // namespace

UdisksOpenResult OpenThroughUdisks(const QString& devicePath, QWidget* parent,
                                   QDBusConnection bus) {
  // Reported like a missing service, so that OpenForReading shows the same advice for both.
  if (!bus.isConnected()) {
    UdisksOpenResult result;
    result.Result = UdisksOpenResult::Status::Unavailable;
    result.Message = bus.lastError().message();
    return result;
  }
  UdisksOpenResult failure;
  const QString object = ResolveObject(devicePath, bus, failure);
  // An empty path means that ResolveObject has already filled in `failure`.
  if (object.isEmpty()) return failure;

  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kService), object, QStringLiteral("org.freedesktop.UDisks2.Block"),
      QStringLiteral("OpenDevice"));
  // Mode "r" limits the descriptor to reading.
  call << QStringLiteral("r")
       << QVariantMap{{QStringLiteral("flags"), QVariant::fromValue(static_cast<int>(O_CLOEXEC))}};
  // Tells the service that the caller is prepared to wait while the user is asked for
  // authorization.
  call.setInteractiveAuthorizationAllowed(true);

  // The page waits for the password prompt without taking clicks meanwhile, but keeps painting.
  QPointer<QWidget> guard(parent);
  if (guard) {
    guard->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  // BlockWithGui runs an event loop while it waits, so other code may even delete `parent` before
  // the reply comes. The guard then reads null, and setEnabled is not called on a deleted widget.
  const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, kPromptTimeoutMs);
  if (guard) {
    QApplication::restoreOverrideCursor();
    guard->setEnabled(true);
  }

  if (reply.type() != QDBusMessage::ReplyMessage) return FromError(reply);
  UdisksOpenResult result;
  // value(0) gives an invalid QVariant when the reply has no arguments, so an empty reply ends as
  // an invalid descriptor instead of an out-of-range access.
  const auto descriptor = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().value(0));
  // The wrapper closes its own copy; ours must outlive it.
  result.Fd = descriptor.isValid() ? ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
  // Reached both when the reply held no valid descriptor and when duplicating it failed.
  if (result.Fd < 0) {
    result.Result = UdisksOpenResult::Status::Failed;
    result.Message = QStringLiteral("udisks2 returned no descriptor");
    return result;
  }
  result.Result = UdisksOpenResult::Status::Ok;
  return result;
}

std::unique_ptr<Device> OpenForReading(const std::string& path, QWidget* parent,
                                       QString& failureText, QDBusConnection bus) {
  OpenedImage image = OpenImage(path);
  if (image.Ok()) return std::move(image.Source);
  // Set before the checks below, so each early return already carries the reason the direct
  // attempt failed.
  failureText = UiText(image.FailureText());
  int error = image.Error;
  const bool permission = error == EACCES || error == EPERM;
  // Only a permission error met by an ordinary user goes further; a missing file, or a refusal met
  // as root, keeps the first text.
  if (!permission || ::geteuid() == 0) return nullptr;
  // Only devices go through udisks2: a file we may not read is not its business.
  if (!QFileInfo(QString::fromStdString(path))
           .canonicalFilePath()
           .startsWith(QLatin1String("/dev/"))) {
    // The path was compared with its links resolved, so a link in a home directory that leads to a
    // device passes, and one in /dev that leads to an ordinary file does not. A path that does not
    // exist resolves to an empty string and stops here.
    return nullptr;
  }

  UdisksOpenResult opened = OpenThroughUdisks(QString::fromStdString(path), parent, std::move(bus));
  if (opened.Result == UdisksOpenResult::Status::Ok) {
    if (auto device = FileDevice::FromDescriptor(opened.Fd, error)) return device;
    // Replaces the permission text from the direct attempt, which no longer applies once udisks2
    // has granted access.
    failureText = UiText(OpenFailureText(error));
    return nullptr;
  }
  const QString head = UiString(289);
  switch (opened.Result) {
    case UdisksOpenResult::Status::Unavailable:
      failureText =
          head + QStringLiteral("\n\n") + UiString(1010) + QLatin1Char(' ') + UiString(1012);
      break;
    case UdisksOpenResult::Status::Refused:
      failureText =
          head + QStringLiteral("\n\n") + UiString(1011) + QLatin1Char(' ') + UiString(1012);
      break;
    // Only Failed gets here, since Ok has returned above. It shows the message from D-Bus or the
    // one OpenThroughUdisks wrote, while the two cases before it use table texts alone.
    default:
      failureText = head + QLatin1Char('\n') + opened.Message;
      break;
  }
  return nullptr;
}

}  // namespace velmora::ui
