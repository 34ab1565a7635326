// Finding items of the scanned tree by the paths `list` prints, and the escapes that keep names
// from disk harmless on a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "volume/recovered_tree.h"

namespace velmora::cli {

// `name` as the text output prints it: a backslash doubled; control characters as \n, \t, \r,
// \xHH (below U+0080) or \uHHHH (U+0080 to U+009F); "/" as \x2f; an unpaired surrogate as
// \uHHHH; a leading space as \x20, so that indentation cannot be faked. Everything else is UTF-8.
void AppendEscapedName(std::string& out, std::u16string_view name);
std::string EscapedName(std::u16string_view name);
// The names of `parts` escaped and joined with "/".
std::string EscapedPath(const std::vector<std::u16string>& parts);

// UTF-8 text for a message on the terminal: control characters escaped and backslashes doubled
// as for names; with `keepNewlines` line breaks stay (for messages made of several lines).
std::string TerminalText(std::string_view text, bool keepNewlines = false);

// The names of a path given on the command line: split at "/" (empty parts skipped) and the
// escapes that AppendEscapedName writes undone. None when a backslash starts no known escape.
std::optional<std::vector<std::u16string>> ParseItemPath(std::string_view path);

// What a path given on the command line stands for, for messages: its names escaped again, or
// the text as typed (made safe) when it does not parse.
std::string ShownPath(std::string_view path);

// How a backslash is written in a path given on the command line; for the message when
// ParseItemPath refuses one.
inline constexpr const char* kPathEscapesHelp =
    "a backslash starts an escape: \\\\ for a backslash, \\x2f for a \"/\" inside a name, \\n, "
    "\\t, \\r, \\xHH or \\uHHHH";

// How the names of a path given on the command line meet the names on the volume.
struct PathMatch {
  bool IgnoreCase = false;  // as FAT compares names (case_fold)
  bool Wildcards = false;   // a name with "*" or "?" is a pattern (MatchPattern, as Find)
  bool Streams = false;     // a file's name also stands for its named streams ("FILE:STREAM")
};
// The matching of the volume with file system `fileSystem` (FS_FAT16...): FAT ignores case.
PathMatch VolumeNameMatch(std::uint8_t fileSystem, bool wildcards);

// Every item of `tree` whose names from the root down are `parts`, in tree order. Several items can
// share a path: the streams of one NTFS file, or a live and a deleted entry of the same name.
std::vector<RecoveredItem*> FindItems(const RecoveredTree& tree,
                                      const std::vector<std::u16string>& parts, PathMatch how = {});
// FindItems of ParseItemPath(path) (a leading "/" is allowed); none when it does not parse.
std::vector<RecoveredItem*> FindItemsByPath(const RecoveredTree& tree, const std::string& path);

}  // namespace velmora::cli
