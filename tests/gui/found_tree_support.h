// Recovered trees for the found-data page's tests: built by hand, or scanned from a fixture.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "scan/recovery.h"

namespace velmora::test {

// Starts `recovery` over with an empty root folder "." and returns it.
RecoveredItem* NewRoot(Recovery& recovery);
// Appends a file (or a folder) named `name` of `size` bytes as the last child of `parent`.
RecoveredItem* AddItem(Recovery& recovery, RecoveredItem* parent, const std::u16string& name,
                       bool folder, std::uint64_t size = 0);
// Opens fixture `name` as a logical drive and scans it for deleted items; false when it cannot.
bool ScanFixture(Recovery& recovery, const QString& name);

}  // namespace velmora::test
