// Access to the program's string table (res/string_table.inc) by id.
#pragma once

#include <string>

namespace velmora {

// The text of string `id`, UTF-8; an empty string for an id the table does not hold.
const std::string& LoadString(int id);

// Replaces "%1" in `format` by `arg` (the table's one-argument texts).
std::string FormatString(int id, const std::string& arg);

}  // namespace velmora
