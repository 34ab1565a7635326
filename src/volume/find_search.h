// Searching the recovered-item tree by name pattern, size and date, one hit after another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "volume/recovered_item.h"
#include "volume/tree_index.h"

namespace velmora {

enum class FindSizeModeKind { AtMost, AtLeast };
enum class FindDateKindValue { LastAccess, Creation };

// Size limits the size criterion accepts, in KB.
inline constexpr std::uint64_t kFindSizeMinKb = 1;
inline constexpr std::uint64_t kFindSizeMaxKb = 4194304;

// "*" matches any run of units (none included), "?" any one unit. Without case, units are
// compared with bit 0x20 set. Once a "*" has been passed, the name matches as soon as the rest
// of the pattern has matched, whatever follows in the name (*.doc matches letter.docx).
bool MatchPattern(std::u16string_view pattern, std::u16string_view name, bool matchCase);

// The decimal number at the start of `text` (reading stops at the first non-digit; none gives
// 0); saturates instead of overflowing.
std::uint64_t LeadingDecimal(std::u16string_view text);

// The criteria the user confirmed last, and the items a series of searches with them reported.
struct FindState {
  // Every search reads the criteria until the next confirmation.
  std::u16string FindPattern;
  bool FindMatchCase = false;
  bool FindSizeOn = false;
  FindSizeModeKind FindSizeMode = FindSizeModeKind::AtMost;
  std::uint64_t FindSizeLimit = 0;  // bytes
  bool FindDateOn = false;
  FindDateKindValue FindDateKind = FindDateKindValue::LastAccess;
  std::uint16_t FindDateFrom = 0;  // DOS dates, both ends in the range
  std::uint16_t FindDateTo = 0;

  // Items reported since the last confirmed Find, and the one reported last (none: null).
  std::unordered_set<const RecoveredItem*> FoundItems;
  const RecoveredItem* LastFoundItem = nullptr;

  // Whether `item` passes the size and date criteria (the name is tested apart).
  bool PassesFindFilters(const RecoveredItem& item) const;

  // The next item below the indexed root, depth first from its first child (each folder's
  // children right after it), whose name matches, that passes the criteria and has not been
  // reported yet. A hit is added to FoundItems and becomes LastFoundItem; no hit empties
  // FoundItems, clears LastFoundItem and gives null.
  const RecoveredItem* FindNextItem(const TreeIndex& index);

  // Forgets the reported items and the criteria's series (a new confirmed Find).
  void StartFindSeries();
};

}  // namespace velmora
