// What the GUI tests of the working pages share: a source whose reads can be stalled, so that a
// page can be paused and stopped while its worker is surely still running.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/device.h"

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

// Files and folders below RootItem.
std::uint64_t CountItems();

}  // namespace velmora::test
