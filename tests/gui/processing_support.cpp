#include "processing_support.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/size_text.h"
#include "platform/source_probe.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/drive_select_dialog.h"
#include "volume/recovered_item.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora::test {

namespace {
std::mutex gateMutex;
std::condition_variable gateChanged;
bool gateShut = false;
}  // namespace

bool GateDevice::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  {
    std::unique_lock lock(gateMutex);
    gateChanged.wait_for(lock, std::chrono::seconds(30), [] { return !gateShut; });
  }
  return inner_->ReadAt(offset, buffer);
}

void GateDevice::Shut() {
  std::lock_guard lock(gateMutex);
  gateShut = true;
}

void GateDevice::Open() {
  {
    std::lock_guard lock(gateMutex);
    gateShut = false;
  }
  gateChanged.notify_all();
}

bool OpenGatedDrive(const std::string& path) {
  GateDevice::Open();
  int error = 0;
  const auto info = ProbeSource(path, error);
  auto file = FileDevice::Open(path, error);
  if (!info || !file) return false;
  ui::SourceFileSystem = QString::fromStdString(info->FileSystemName);
  ui::SourceSizeText = QString::fromStdString(FormatSize(info->SizeBytes));
  return OpenLogicalDriveAs(std::make_unique<GateDevice>(std::move(file)), path, info->FileSystemName).Ok();
}

std::uint64_t CountItems() {
  std::uint64_t count = 0;
  std::vector<const RecoveredItem*> stack;
  if (RootItem != nullptr && RootItem->FirstChild != nullptr) stack.push_back(RootItem->FirstChild);
  while (!stack.empty()) {
    const RecoveredItem* item = stack.back();
    stack.pop_back();
    ++count;
    if (item->NextSibling != nullptr) stack.push_back(item->NextSibling);
    if (item->FirstChild != nullptr) stack.push_back(item->FirstChild);
  }
  return count;
}

const RecoveredItem* FindTreeItem(const std::string& path) {
  const RecoveredItem* at = RootItem;
  std::stringstream parts(path);
  std::string part;
  while (at != nullptr && std::getline(parts, part, '/')) {
    if (part.empty()) continue;
    const std::u16string name = FromUtf8(part);
    const RecoveredItem* child = at->FirstChild;
    while (child != nullptr && child->Name != name) child = child->NextSibling;
    at = child;
  }
  return at;
}

namespace {
template <class Widget>
void AnswerNext(std::function<void(Widget*)> answer, int timeoutMs) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer = std::move(answer), timeoutMs, timer, poll]() {
    auto* modal = qobject_cast<Widget*>(QApplication::activeModalWidget());
    if (modal != nullptr && modal->isVisible()) {
      answer(modal);
      *poll = nullptr;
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
}  // namespace

void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs) {
  AnswerNext<QMessageBox>(std::move(answer), timeoutMs);
}

void LeaveNextFoundPage(std::function<void(QWidget*)> check, bool* seen) {
  AnswerNext<ui::CVelmoraDataFoundDialog>(
      [check = std::move(check), seen](ui::CVelmoraDataFoundDialog* page) {
        if (seen != nullptr) *seen = true;
        if (check) check(page);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("exit")), Qt::LeftButton);
      },
      20000);
}

}  // namespace velmora::test
