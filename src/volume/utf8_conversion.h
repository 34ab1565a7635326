// UTF-16 names from disk to UTF-8 text for Linux, and back.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// ToUtf8 appended to `out`, for callers that build one long text.
void AppendUtf8(std::string& out, std::u16string_view text);
// Invalid UTF-8 bytes become U+FFFD.
std::u16string FromUtf8(std::string_view text);

}  // namespace velmora
