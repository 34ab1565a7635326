// Where the drive and disk lists look for what the kernel and udev say about block devices;
// tests point these at a fake tree.
#pragma once

#include <string>

namespace velmora {

struct SystemRoots {
  std::string Sys = "/sys";                 // sysfs: class/block, block
  std::string Proc = "/proc";               // self/mountinfo
  std::string Dev = "/dev";                 // the device nodes, opened read-only to probe them
  std::string UdevData = "/run/udev/data";  // udev's probe results, for devices we may not open
};

}  // namespace velmora
