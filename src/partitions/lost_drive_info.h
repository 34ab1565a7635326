// How a found volume is labelled in the drive list: name, file system, serial and size texts.
#pragma once

#include <cstddef>
#include <string>

#include "volume/volume_context.h"

namespace velmora {

struct LostDriveInfo {
  std::string Letter;          // "Lost logical drive N", counting from 0
  std::string SerialText;      // NTFS: 64-bit serial in hex; FAT: the 32-bit id in decimal
  std::string FileSystemText;  // "NTFS", "FAT32" or "FAT16"
  std::string SizeText;        // TotalSectors x 512 by the size rule
};

LostDriveInfo DescribeLostPartition(std::size_t index, const PartitionRecord& partition);

}  // namespace velmora
