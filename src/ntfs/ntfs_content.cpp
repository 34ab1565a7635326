#include "ntfs/ntfs_content.h"

namespace velmora {

// The NTFS readers follow; until then an NTFS item yields nothing.
bool CopyNtfsItem(const RecoveredItem&, OutputSink&) { return false; }
bool ReadNtfsItem(const RecoveredItem&) { return false; }

}  // namespace velmora
