#include "processing_support.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include "platform/size_text.h"
#include "platform/source_probe.h"
#include "scan/source_session.h"
#include "ui/drive_select_dialog.h"
#include "volume/recovered_item.h"
#include "volume/text.h"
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

void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer = std::move(answer), timeoutMs, timer, poll]() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->isVisible()) {
      answer(box);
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

}  // namespace velmora::test
