// Leaving files of chosen types out of a save.
#pragma once

#include <string>

#include "volume/recovered_item.h"

namespace velmora {

// The nine characters no extension and no typed new name may hold.
inline constexpr const char* kForbiddenNameCharacters = "\\/:*?\"<>|";

bool HasForbiddenCharacter(const std::string& text);

// Why `extension` (UTF-8, without the dot) may not join ExcludedTypeList: the string id of the
// message (208 empty or already listed, without regard to case; 245 longer than 219 units; 246 a
// forbidden character), or 0 when it may.
int ExtensionRefusal(const std::string& extension);

// Unticks every ticked file, in the sibling chain from `first` and below its ticked folders,
// whose extension is in ExcludedTypeList (compared without regard to case, as the file systems
// compare names). Unticked folders are not entered.
void ApplyExcludedTypes(RecoveredItem* first);

// Empties ExcludedTypeList: the exclusion is applied once per save.
void FreeExcludedTypes();

}  // namespace velmora
