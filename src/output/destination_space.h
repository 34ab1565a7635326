// Whether the data chosen for a save fits on its destination, asked before anything is written.
#pragma once

#include <cstdint>
#include <string>

#include "presentation/table_text.h"
#include "scan/recovery.h"

namespace velmora {

// What a save of the ticked files of `recovery` can write at most: their sizes, each held to the
// volume's size (content past it is never written). An archive holds no more than this
// uncompressed.
std::uint64_t BytesToWrite(const Recovery& recovery);

// The question to ask when `bytes` is more than the free space of the file system `folder` is
// on: both sizes, and whether to go on. Empty when it fits or the free space cannot be told.
TableText FreeSpaceQuestion(const std::string& folder, std::uint64_t bytes);

// The reason a write failed with `error`, as the save's messages give it: a full destination is
// said plainly, any other error by the system's text.
TableText WriteFailureReason(int error);

}  // namespace velmora
