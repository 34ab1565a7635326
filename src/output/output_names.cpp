/*
 * Turns item names into names that files, folders and ZIP entries can be created under, and finds
 * another when one is taken. OutputName changes only what could lead out of the folder or is
 * empty, while SafeName also covers what Windows refuses and SafeEntryName applies it to each part
 * of a path. TryFreeNames runs the caller's attempt and builds each further name from ClashName
 * and OutputName. The clash counter belongs to the caller, so it can carry on from one call to the
 * next.
 */
#include "output/output_names.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "volume/utf8_conversion.h"

namespace velmora {

std::optional<std::u16string> FileExtension(const std::u16string& name) {
  const auto dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return std::nullopt;
  // A name ending in "." has an empty extension, which is not the same as none.
  return name.substr(dot + 1);
}

std::u16string ClashName(std::uint32_t c, const std::u16string& name) {
  std::u16string prefixed = u"#";
  for (const char digit : std::to_string(c)) prefixed.push_back(static_cast<char16_t>(digit));
  return prefixed + name;
}

std::u16string RenamedName(const std::u16string& typed, const std::u16string& current) {
  const auto extension = FileExtension(current);
  if (!extension) return typed;
  return typed + u"." + extension->substr(0, 3);
}

std::u16string ShortenForDisc(const std::u16string& name) {
  if (name.size() <= 105) return name;
  std::u16string shortened = name.substr(0, 94) + u"_TRUNCATED";
  if (const auto extension = FileExtension(name)) shortened += u"." + extension->substr(0, 3);
  return shortened;
}

std::string OutputName(const std::u16string& name) {
  std::string utf8 = ToUtf8(name);
  for (char& c : utf8) {
    // Working on bytes is enough: in UTF-8 these two values never occur inside a multi-byte
    // character.
    if (c == '/' || c == '\0') c = '_';
  }
  if (utf8.empty() || utf8 == "." || utf8 == "..") utf8 = "_" + utf8;
  return utf8;
}

namespace {

bool RefusedUnit(char16_t c) {
  return c < 0x20 || c == 0x7F ||
         std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos;
}

char16_t UpperAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, also with an extension: Windows keeps them for devices.
bool IsDeviceName(const std::u16string& name) {
  // The stem ends at the first dot, so "con.tar.gz" is judged as "con".
  std::u16string stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.pop_back();
  for (char16_t& c : stem) c = UpperAscii(c);
  if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL") return true;
  return stem.size() == 4 && (stem.starts_with(u"COM") || stem.starts_with(u"LPT")) &&
         stem[3] >= u'1' && stem[3] <= u'9';
}

}  // namespace

std::u16string SafeName(const std::u16string& name) {
  std::u16string safe = name;
  for (char16_t& c : safe) {
    if (RefusedUnit(c)) c = u'_';
  }
  // Runs back from the end to the first other character: "a. ." becomes "a___".
  for (auto it = safe.rbegin(); it != safe.rend() && (*it == u'.' || *it == u' '); ++it) *it = u'_';
  if (safe.empty()) safe = u"_";
  // Tested last, on the name as it will be used: "nul.txt" becomes "_nul.txt", but "con." is
  // already "con_" and passes.
  if (IsDeviceName(safe)) safe = u"_" + safe;
  return safe;
}

std::string SafeEntryName(const std::string& entry) {
  std::string safe;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = entry.find('/', start);
    const std::string part =
        entry.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    safe += ToUtf8(SafeName(FromUtf8(part)));
    // The last part has no separator after it. An empty part becomes "_", so "a//b" gives "a/_/b".
    if (slash == std::string::npos) return safe;
    safe += '/';
    start = slash + 1;
  }
}

int TryFreeNames(const std::string& first, const std::u16string& base, std::uint32_t& c,
                 std::string& tried, const std::function<int(const std::string&)>& attempt) {
  tried = first;
  for (;;) {
    const int error = attempt(tried);
    if (error != EEXIST) return error;
    // The counter moves past the number used, so the caller's next clash starts with a fresh one.
    tried = OutputName(ClashName(c++, base));
  }
}

std::string ArchiveEntryName(std::string_view path) {
  std::string name(path);
  std::replace(name.begin(), name.end(), '\\', '_');
  return name;
}

bool IsArchiveOfSaveRoot(const std::string& name, std::uint64_t n) {
  const std::string root = "Undelete" + std::to_string(n);
  constexpr std::string_view kZip = ".zip";
  // A name of just the root and ".zip" is refused here, so k below has at least one character for
  // front().
  if (name.size() <= root.size() + kZip.size() || !name.starts_with(root) ||
      !name.ends_with(kZip)) {
    return false;
  }
  const std::string_view k(name.data() + root.size(), name.size() - root.size() - kZip.size());
  // For n = 1, "Undelete12.zip" leaves "2" and matches; "Undelete10.zip" leaves "0" and does not.
  return k.front() != '0' &&
         std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace velmora
