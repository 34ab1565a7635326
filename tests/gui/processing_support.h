// What the GUI tests of the working pages share: a source whose reads can be stalled, so that a
// page can be paused and stopped while its worker is surely still running.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QModelIndex>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/device.h"

class QMessageBox;
class QWidget;

namespace velmora {
struct RecoveredItem;
}

namespace velmora::test {

// Reads wait while the gate is shut (at most 30 s each, so a failed test cannot hang).
class GateDevice final : public Device {
 public:
  explicit GateDevice(std::unique_ptr<Device> inner) : inner_(std::move(inner)) {}
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  std::uint64_t Size() const override { return inner_->Size(); }

  static void Shut();
  static void Open();

 private:
  std::unique_ptr<Device> inner_;
};

// Opens a fixture image as a logical drive on a GateDevice (open while preparing) and sets the
// texts the drive page would set; false when it cannot be prepared.
bool OpenGatedDrive(const std::string& path);

// Clicks the state icon of `index` in a CStateIconTree, as a user chooses an entry.
void ClickStateIcon(QWidget* stateIconTree, const QModelIndex& index);

// Files and folders below RootItem.
std::uint64_t CountItems();

// The item at "/"-separated `path` below RootItem (UTF-8 names), or null.
const RecoveredItem* FindTreeItem(const std::string& path);

// Calls `answer` with the next modal widget of type Widget once it is the active one (polling
// from the event loop, as AnswerNextModal does), passing over other modal dialogs.
template <class Widget>
void AnswerNextOf(std::function<void(Widget*)> answer, int timeoutMs = 20000) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer = std::move(answer), timeoutMs, timer, poll]() {
    auto* modal = qobject_cast<Widget*>(QApplication::activeModalWidget());
    if (modal != nullptr && modal->isVisible()) {
      answer(modal);
      *poll = nullptr;  // breaks the self-reference
      return;
    }
    if (timer->elapsed() > timeoutMs) {
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

// AnswerNextOf for the next message box.
void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs = 20000);

// Waits for the found-data page that a finished processing page opens, hands it to `check`, then
// leaves it with Exit. `seen` (when given) records that it came.
void LeaveNextFoundPage(std::function<void(QWidget*)> check = {}, bool* seen = nullptr);

}  // namespace velmora::test
