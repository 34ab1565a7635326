// Names compared without regard to case, the way FAT and NTFS compare them: Unicode simple case
// folding of each UTF-16 unit (the Basic Multilingual Plane; surrogates stay as they are).
#pragma once

#include <string_view>

namespace velmora {

// The unit's simple case folding (mostly its lower-case form); itself when it has none.
char16_t FoldCase(char16_t unit);

// True when both texts have the same length and fold to the same units.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace velmora
