/*
 * Turns names from disk into text for a terminal, reads such text back into names, and looks those
 * names up in a recovered tree. Writing and reading mirror each other: ParseName has to undo each
 * escape that AppendEscapedName produces, or a printed path no longer leads back to its item. A
 * typed path is split by ParseItemPath, which hands each piece to ParseName, and FindItems then
 * walks the tree one level per name. No state is kept between calls.
 */
#include "cli/item_path.h"

#include "volume/case_fold.h"
#include "volume/find_search.h"
#include "volume/utf8_conversion.h"
#include "volume/volume_context.h"

namespace velmora::cli {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

// `c` must be below 0x100, since only its two low hex digits are written: 0x2F gives \x2f.
void AppendByteEscape(std::string& out, unsigned c) {
  switch (c) {
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  const char escaped[] = {'\\', 'x', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
  out.append(escaped, sizeof escaped);
}

void AppendUnitEscape(std::string& out, char16_t u) {
  const char escaped[] = {'\\',
                          'u',
                          kUpperHex[(u >> 12) & 0xF],
                          kUpperHex[(u >> 8) & 0xF],
                          kUpperHex[(u >> 4) & 0xF],
                          kUpperHex[u & 0xF]};
  out.append(escaped, sizeof escaped);
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of the `digits` hex digits at `at`, or -1.
long HexAt(std::string_view text, std::size_t at, std::size_t digits) {
  // The subtraction cannot wrap: ParseName passes i + 2 only after checking that text[i + 1]
  // exists, so `at` is at most text.size().
  if (text.size() - at < digits) return -1;
  long value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int digit = HexValue(text[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// One name with its escapes undone; none on a bad escape.
std::optional<std::u16string> ParseName(std::string_view text) {
  std::u16string name;
  std::size_t plain = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\') {
      ++i;
      continue;
    }
    // A backslash byte is never part of a longer UTF-8 character, so cutting the plain run here
    // splits none.
    name += FromUtf8(text.substr(plain, i - plain));
    if (i + 1 >= text.size()) return std::nullopt;
    const char kind = text[i + 1];
    // Stays -1 for an unknown letter, and HexAt gives -1 for missing or bad digits, so one check
    // after the switch refuses both. \x00 gives 0 and is accepted.
    long value = -1;
    std::size_t length = 2;
    switch (kind) {
      case '\\':
        value = '\\';
        break;
      case 'n':
        value = '\n';
        break;
      case 't':
        value = '\t';
        break;
      case 'r':
        value = '\r';
        break;
      case 'x':
        value = HexAt(text, i + 2, 2);
        length = 4;
        break;
      case 'u':
        value = HexAt(text, i + 2, 4);
        length = 6;
        break;
      default:
        break;
    }
    if (value < 0) return std::nullopt;
    name.push_back(static_cast<char16_t>(value));
    i += length;
    plain = i;
  }
  name += FromUtf8(text.substr(plain));
  return name;
}

}  // namespace

void AppendEscapedName(std::string& out, std::u16string_view name) {
  std::size_t plain = 0;  // start of the run of units converted as they are
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t u = name[i];
    // A proper pair is stepped over whole and stays in the plain run, so a surrogate that reaches
    // the test below is an unpaired one.
    if (IsHighSurrogate(u) && i + 1 < name.size() && IsLowSurrogate(name[i + 1])) {
      ++i;
      continue;
    }
    const bool surrogate = IsHighSurrogate(u) || IsLowSurrogate(u);
    if (!surrogate && !IsControl(u) && u != '/' && u != '\\' && !(u == ' ' && i == 0)) continue;
    AppendUtf8(out, name.substr(plain, i - plain));
    plain = i + 1;
    if (u == '\\') {
      out += "\\\\";
    } else if (u < 0x80) {
      AppendByteEscape(out, u);
    } else {
      AppendUnitEscape(out, u);
    }
  }
  AppendUtf8(out, name.substr(plain));
}

std::string EscapedName(std::u16string_view name) {
  std::string out;
  AppendEscapedName(out, name);
  return out;
}

std::string EscapedPath(const std::vector<std::u16string>& parts) {
  std::string out;
  for (const std::u16string& part : parts) {
    if (!out.empty()) out.push_back('/');
    AppendEscapedName(out, part);
  }
  return out;
}

std::string TerminalText(std::string_view text, bool keepNewlines) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F are C2 80 to C2 9F in UTF-8; 0x9B among them starts a sequence too.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      AppendUnitEscape(out, static_cast<unsigned char>(text[++i]));
    } else if (c == '\\') {
      out += "\\\\";
    } else if (IsControl(c) && !(keepNewlines && c == '\n')) {
      AppendByteEscape(out, c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::optional<std::vector<std::u16string>> ParseItemPath(std::string_view path) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  // After the last piece `end` is path.size(), so `start` becomes one more and the loop ends.
  // "/a//b" gives "a" and "b"; "" and "/" give an empty list, not nullopt.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      // Splitting comes before unescaping, so a\x2fb stays one name with a slash in it.
      std::optional<std::u16string> name = ParseName(path.substr(start, end - start));
      if (!name) return std::nullopt;
      parts.push_back(std::move(*name));
    }
    start = end + 1;
  }
  return parts;
}

std::string ShownPath(std::string_view path) {
  if (const auto parts = ParseItemPath(path)) return EscapedPath(*parts);
  return TerminalText(path);
}

// exFAT is treated like the FAT family here. Streams is not set, so it keeps its default of false.
PathMatch VolumeNameMatch(std::uint8_t fileSystem, bool wildcards) {
  return {IsFatFileSystem(fileSystem) || fileSystem == FS_EXFAT, wildcards};
}

namespace {

std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& unit : out) unit = FoldCase(unit);
  return out;
}

bool NameMatches(std::u16string_view wanted, std::u16string_view name, PathMatch how) {
  if (how.Wildcards && wanted.find_first_of(u"*?") != std::u16string_view::npos) {
    return how.IgnoreCase ? MatchPattern(Folded(wanted), Folded(name), true)
                          : MatchPattern(wanted, name, true);
  }
  if (how.IgnoreCase ? EqualIgnoringCase(wanted, name) : wanted == name) return true;
  // Wanted "a.txt" against "a.txt:s" finds the colon at index 5 and compares the first five units
  // again. Streams is off in that inner call, so it recurses once at most.
  return how.Streams && name.size() > wanted.size() && name[wanted.size()] == u':' &&
         NameMatches(wanted, name.substr(0, wanted.size()), {how.IgnoreCase, false, false});
}

}  // namespace

std::vector<RecoveredItem*> FindItems(const RecoveredTree& tree,
                                      const std::vector<std::u16string>& parts, PathMatch how) {
  std::vector<RecoveredItem*> level;
  // The search starts among the root's children and the root's own name is not compared. Empty
  // `parts` gives no items rather than the root.
  if (tree.RootItem && !parts.empty()) level.push_back(tree.RootItem);
  for (const std::u16string& name : parts) {
    std::vector<RecoveredItem*> next;
    for (RecoveredItem* folder : level) {
      for (RecoveredItem* c = folder->FirstChild; c; c = c->NextSibling) {
        if (NameMatches(name, c->Name, how)) next.push_back(c);
      }
    }
    // Every match of this level is searched in the next, so folders sharing a name all contribute;
    // a level without a match leaves the result empty.
    level = std::move(next);
  }
  return level;
}

std::vector<RecoveredItem*> FindItemsByPath(const RecoveredTree& tree, const std::string& path) {
  const auto parts = ParseItemPath(path);
  return parts ? FindItems(tree, *parts) : std::vector<RecoveredItem*>{};
}

}  // namespace velmora::cli
