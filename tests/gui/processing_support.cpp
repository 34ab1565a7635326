/*
 * Lets tests stall a worker's reads and steer the pages around it. The gate is one static flag
 * under one mutex, so Shut and Open act on every GateDevice together. A test opens its drive
 * first, shuts the gate before the scan starts, and opens it again to let the worker finish. The
 * dialog helpers must be called before the action that brings up their window.
 */
#include "processing_support.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "gui_test_support.h"
#include "platform/source_probe.h"
#include "presentation/size_text.h"
#include "scan/source_session.h"
#include "ui/data_found_dialog.h"
#include "ui/found_texts.h"
#include "ui/state_icon_tree.h"
#include "ui/ui_resources.h"
#include "volume/recovered_item.h"
#include "volume/tree_walk.h"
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
    // The result is ignored: after 30 seconds the read goes ahead even with the gate shut. The
    // lock ends with this block, so Shut and Open never wait for the device read itself.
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

bool OpenGatedDrive(Recovery& recovery, const std::string& path, ui::ScanSource* source) {
  // The flag outlives each test, and a gate left shut would stall the reads made while the drive
  // is opened below.
  GateDevice::Open();
  int error = 0;
  const auto info = ProbeSource(path, error);
  auto file = FileDevice::Open(path, error);
  if (!info || !file) return false;
  if (source != nullptr) {
    source->FileSystem = QString::fromStdString(info->FileSystemName);
    source->SizeText = QString::fromStdString(FormatSize(info->SizeBytes));
    source->DeletedOnly = true;
  }
  return OpenLogicalDriveAs(recovery, std::make_unique<GateDevice>(std::move(file)), path,
                            info->FileSystemName)
      .Ok();
}

std::uint64_t CountItems(const Recovery& recovery) {
  std::uint64_t count = 0;
  WalkTree(static_cast<const RecoveredItem*>(recovery.Tree.RootItem),
           [&](const RecoveredItem*, int) {
             ++count;
             return true;
           });
  return count;
}

// Empty parts are skipped, so "Docs//a.txt" finds the same item as "/Docs/a.txt", and an empty
// path gives the root. A part without a match sets `at` to null, which ends the loop.
const RecoveredItem* FindTreeItem(const Recovery& recovery, const std::string& path) {
  const RecoveredItem* at = recovery.Tree.RootItem;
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

void ClickStateIcon(QWidget* stateIconTree, const QModelIndex& index) {
  auto* tree = qobject_cast<ui::CStateIconTree*>(stateIconTree);
  // The click goes to the viewport, where an item view handles its mouse events.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->StateIconRect(index).center());
}

void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs) {
  AnswerNextOf<QMessageBox>(std::move(answer), timeoutMs);
}

void LeaveNextFoundPage(std::function<void(QWidget*)> check, bool* seen) {
  AnswerNextOf<ui::CVelmoraDataFoundDialog>(
      [check = std::move(check), seen](ui::CVelmoraDataFoundDialog* page) {
        // Set before `check` runs, so the page's arrival is recorded whatever the check does. The
        // flag must outlive the wait, as this runs after LeaveNextFoundPage has returned.
        if (seen != nullptr) *seen = true;
        if (check) check(page);
        // Items ticked by `check` make Exit ask first.
        AnswerNextModal(
            [](QWidget* modal) {
              auto* box = qobject_cast<QMessageBox*>(modal);
              // Only the unsaved question gets a Yes, so an unexpected box is not confirmed
              // unnoticed.
              if (box != nullptr && box->text() == ui::UiString(ui::found_texts::kExitUnsaved)) {
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
              }
            },
            page, 2000);
        // Exit is clicked last because its question would block inside this click, with only the
        // poll left to answer it. If nothing is asked, the poll ends after two seconds.
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("exit")), Qt::LeftButton);
      },
      20000);
}

}  // namespace velmora::test
