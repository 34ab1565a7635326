// How the save engine turns item names into names of created files and folders.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The text after the last "." of `name`; none when there is no ".".
std::optional<std::u16string> FileExtension(const std::u16string& name);

// "#<c>" + name: the name tried after `name` clashed c + 1 times.
std::u16string ClashName(std::uint32_t c, const std::u16string& name);

// The name a rename answer gives: the typed text, "." and at most three units of the current
// name's extension (the typed text alone when the current name has no ".").
std::u16string RenamedName(const std::u16string& typed, const std::u16string& current);

// Names longer than 105 units shortened for a disc: the first 94 units, "_TRUNCATED", then "."
// and at most three units of the extension. Shorter names come back unchanged.
std::u16string ShortenForDisc(const std::u16string& name);

// The UTF-8 name a file or folder is created under. A name from disk must never lead out of the
// folder it is created in: "/" and NUL become "_", and the names "." and ".." (and the empty
// name) get a "_" in front.
std::string OutputName(const std::u16string& name);

// `name` as a destination that refuses some names (an NTFS mounted with windows_names, a ZIP
// entry) takes it: control characters and the characters Windows forbids become "_", trailing
// dots and spaces too, and a device name (CON, NUL, COM1...) gets a "_" in front.
std::u16string SafeName(const std::u16string& name);

// The same for each "/"-separated part of a ZIP entry name (UTF-8), the separators kept.
std::string SafeEntryName(const std::string& entry);

// The name a ZIP entry is stored under for the working copy at `path`: "\\" becomes "_", since
// extractors that take it for a separator would otherwise write outside the folder they extract
// into ("Undelete0/..\\..\\evil.txt", "C:\\Windows\\evil.txt").
std::string ArchiveEntryName(std::string_view path);

// True when `name` may be an archive of the save root "Undelete<n>": "Undelete", n, an archive
// number k (1 or more) and ".zip". "Undelete123.zip" counts for roots 1 and 12 alike.
bool IsArchiveOfSaveRoot(const std::string& name, std::uint64_t n);

// The name loop of every create and move in a save: tries `attempt` (0 or an errno) with
// `first`, then, while it reports EEXIST, with OutputName(ClashName(c++, base)). Returns the
// last result; `tried` holds the name last tried.
int TryFreeNames(const std::string& first, const std::u16string& base, std::uint32_t& c,
                 std::string& tried, const std::function<int(const std::string&)>& attempt);

}  // namespace velmora
