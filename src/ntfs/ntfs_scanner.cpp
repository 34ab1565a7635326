#include "ntfs/ntfs_scanner.h"

#include "ntfs/data_runs.h"

namespace velmora {

// The record walk lands with the MFT scanner; until then an NTFS scan finds nothing.
void ScanMft(WorkerPage&, bool) { FreeDataRuns(MftRunList); }

}  // namespace velmora
