#include "output/output_names.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "volume/utf8_conversion.h"

namespace velmora {

std::optional<std::u16string> FileExtension(const std::u16string& name) {
  const auto dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return std::nullopt;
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

std::u16string WithoutStreamColons(std::u16string name) {
  std::replace(name.begin(), name.end(), u':', u'_');
  return name;
}

std::string OutputName(const std::u16string& name) {
  std::string utf8 = ToUtf8(name);
  for (char& c : utf8) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (utf8.empty() || utf8 == "." || utf8 == "..") utf8 = "_" + utf8;
  return utf8;
}

int TryFreeNames(const std::string& first, const std::u16string& base, std::uint32_t& c,
                 std::string& tried, const std::function<int(const std::string&)>& attempt) {
  tried = first;
  for (;;) {
    const int error = attempt(tried);
    if (error != EEXIST) return error;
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
  if (name.size() <= root.size() + kZip.size() || !name.starts_with(root) ||
      !name.ends_with(kZip)) {
    return false;
  }
  const std::string_view k(name.data() + root.size(), name.size() - root.size() - kZip.size());
  return k.front() != '0' &&
         std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace velmora
