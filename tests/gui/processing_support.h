// What the GUI tests of the working pages share: a source whose reads can be stalled, so that a
// page can be paused and stopped while its worker is surely still running.
#pragma once

#include <QModelIndex>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/device.h"
#include "scan/recovery.h"
#include "ui/wizard_steps.h"
#include "wizard_support.h"

class QMessageBox;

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

// Opens a fixture image as a logical drive of `recovery` on a GateDevice (open while preparing)
// and gives the texts the drive page would hand on in `source` (when given); false when it
// cannot be prepared.
bool OpenGatedDrive(Recovery& recovery, const std::string& path, ui::ScanSource* source = nullptr);

// Clicks the state icon of `index` in a CStateIconTree, as a user chooses an entry.
void ClickStateIcon(QWidget* stateIconTree, const QModelIndex& index);

// Files and folders below RootItem.
std::uint64_t CountItems(const Recovery& recovery);

// The item at "/"-separated `path` below RootItem (UTF-8 names), or null.
const RecoveredItem* FindTreeItem(const Recovery& recovery, const std::string& path);

// Calls `answer` with the next modal window of type Widget once it is the active one, passing
// over other modal windows (RunModalScript).
template <class Widget>
void AnswerNextOf(std::function<void(Widget*)> answer, int timeoutMs = 20000) {
  RunModalScript(
      [answer = std::move(answer)](QWidget* modal) {
        auto* widget = qobject_cast<Widget*>(modal);
        if (widget == nullptr) return false;
        answer(widget);
        return true;
      },
      timeoutMs);
}

// AnswerNextOf for the next message box.
void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs = 20000);

// Waits for the found-data page that a finished processing page opens, hands it to `check`, then
// leaves it with Exit. `seen` (when given) records that it came.
void LeaveNextFoundPage(std::function<void(QWidget*)> check = {}, bool* seen = nullptr);

}  // namespace velmora::test
