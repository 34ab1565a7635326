// The classic geometry a disk reports, which the lost-partition sweep steps by.
#pragma once

#include <cstdint>

#include "platform/device.h"

namespace velmora {

// Heads per cylinder given by an image file or a disk that reports none.
inline constexpr std::uint32_t kDefaultHeads = 255;

// The heads count of a block device (HDIO_GETGEO); kDefaultHeads for an image file, a device that
// cannot say, or one that reports 0.
std::uint32_t DiskHeads(const FileDevice& device);

}  // namespace velmora
