// Leaving files of chosen types out of a save.
#pragma once

#include <forward_list>
#include <string>

#include "output/save_settings.h"
#include "volume/recovered_item.h"

namespace velmora {

// The nine characters no extension and no typed new name may hold.
inline constexpr const char* kForbiddenNameCharacters = "\\/:*?\"<>|";

bool HasForbiddenCharacter(const std::string& text);

// Why `extension` (UTF-8, without the dot) may not join `excludedTypeList`: the string id of
// the message (208 empty or already listed, without regard to case; 245 longer than 219 units;
// 246 a forbidden character), or 0 when it may.
int ExtensionRefusal(const std::string& extension,
                     const std::forward_list<ExcludedType>& excludedTypeList);

// Unticks every ticked file, in the sibling chain from `first` and below its ticked folders,
// whose extension is in `excludedTypeList` (compared without regard to case, as the file systems
// compare names). Unticked folders are not entered.
void ApplyExcludedTypes(RecoveredItem* first,
                        const std::forward_list<ExcludedType>& excludedTypeList);

// Empties the settings' ExcludedTypeList: the exclusion is applied once per save.
void FreeExcludedTypes(SaveSettings& settings);

}  // namespace velmora
