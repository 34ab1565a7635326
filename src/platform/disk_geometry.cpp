/*
 * Asks the kernel for a block device's head count and uses kDefaultHeads when no usable count
 * comes back.
 */
#include "platform/disk_geometry.h"

#include <linux/hdreg.h>
#include <sys/ioctl.h>

namespace velmora {

std::uint32_t DiskHeads(const FileDevice& device) {
  if (!device.IsBlockDevice()) return kDefaultHeads;
  hd_geometry geometry{};
  if (::ioctl(device.Descriptor(), HDIO_GETGEO, &geometry) != 0 || geometry.heads == 0) {
    return kDefaultHeads;
  }
  return geometry.heads;
}

}  // namespace velmora
