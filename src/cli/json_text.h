// JSON string quoting for the command line's JSON Lines output.
#pragma once

#include <string>
#include <string_view>

namespace velmora::cli {

// `text` (UTF-8) as a quoted JSON string.
std::string JsonQuote(std::string_view text);

}  // namespace velmora::cli
