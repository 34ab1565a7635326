/*
 * Sorts files into type categories, tests them against a filter, and applies the outcome to the
 * tick marks of the item tree. A category comes from the checked content where there is a check,
 * with the name's extension as the fallback or the tie-breaker. CollectMatches yields files
 * together with their folder nodes, the form MarkFiles takes to tick them and to settle the
 * folders above. Both functions that change marks walk the index backwards, since they need child
 * folders finished before their parents. The remaining functions turn keywords, sizes and dates
 * given as text into filter values, with an empty result for text they cannot read.
 */
#include "volume/item_filter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <limits>

#include "volume/find_search.h"

namespace velmora {

namespace {

// Must stand in the order of TypeCategory: one lookup uses the enum value as the index, the other
// casts the index back.
constexpr std::array<std::string_view, kTypeCategoryCount> kCategoryKeywords{
    "pictures", "documents", "spreadsheets", "presentations", "archives",
    "audio",    "video",     "email",        "other"};

// Extensions of at most 8 ASCII letters or digits packed into one number, lower case, so a
// lookup is a binary search over numbers instead of a text comparison per entry.
constexpr std::uint64_t PackExtension(std::string_view ext) {
  // The first character ends up highest: "7z" packs to 0x377A. Different extensions cannot share a
  // number, as no character is zero and at most eight fit.
  std::uint64_t packed = 0;
  for (const char c : ext) packed = (packed << 8) | static_cast<unsigned char>(c);
  return packed;
}

struct ExtensionEntry {
  std::uint64_t Packed;
  TypeCategory Category;
};

struct NamedExtension {
  std::string_view Extension;
  TypeCategory Category;
};

// The order is free, as the table is sorted below. Entries must be lower case letters or digits,
// since the lookup lowers the name before comparing, and an extension may appear once, or its
// category would depend on the sort.
constexpr NamedExtension kNamedExtensions[] = {
    // Pictures
    {"jpg", TypeCategory::Pictures},
    {"jpeg", TypeCategory::Pictures},
    {"jpe", TypeCategory::Pictures},
    {"jfif", TypeCategory::Pictures},
    {"png", TypeCategory::Pictures},
    {"gif", TypeCategory::Pictures},
    {"bmp", TypeCategory::Pictures},
    {"dib", TypeCategory::Pictures},
    {"tif", TypeCategory::Pictures},
    {"tiff", TypeCategory::Pictures},
    {"webp", TypeCategory::Pictures},
    {"heic", TypeCategory::Pictures},
    {"heif", TypeCategory::Pictures},
    {"avif", TypeCategory::Pictures},
    {"ico", TypeCategory::Pictures},
    {"svg", TypeCategory::Pictures},
    {"psd", TypeCategory::Pictures},
    {"pcx", TypeCategory::Pictures},
    {"tga", TypeCategory::Pictures},
    {"raw", TypeCategory::Pictures},
    {"cr2", TypeCategory::Pictures},
    {"cr3", TypeCategory::Pictures},
    {"nef", TypeCategory::Pictures},
    {"arw", TypeCategory::Pictures},
    {"dng", TypeCategory::Pictures},
    {"orf", TypeCategory::Pictures},
    {"rw2", TypeCategory::Pictures},
    {"raf", TypeCategory::Pictures},
    // Documents
    {"doc", TypeCategory::Documents},
    {"docx", TypeCategory::Documents},
    {"docm", TypeCategory::Documents},
    {"dot", TypeCategory::Documents},
    {"dotx", TypeCategory::Documents},
    {"odt", TypeCategory::Documents},
    {"ott", TypeCategory::Documents},
    {"rtf", TypeCategory::Documents},
    {"pdf", TypeCategory::Documents},
    {"txt", TypeCategory::Documents},
    {"text", TypeCategory::Documents},
    {"md", TypeCategory::Documents},
    {"tex", TypeCategory::Documents},
    {"wpd", TypeCategory::Documents},
    {"wps", TypeCategory::Documents},
    {"pages", TypeCategory::Documents},
    {"epub", TypeCategory::Documents},
    {"xps", TypeCategory::Documents},
    {"htm", TypeCategory::Documents},
    {"html", TypeCategory::Documents},
    // Spreadsheets
    {"xls", TypeCategory::Spreadsheets},
    {"xlsx", TypeCategory::Spreadsheets},
    {"xlsm", TypeCategory::Spreadsheets},
    {"xlsb", TypeCategory::Spreadsheets},
    {"xlt", TypeCategory::Spreadsheets},
    {"xltx", TypeCategory::Spreadsheets},
    {"ods", TypeCategory::Spreadsheets},
    {"ots", TypeCategory::Spreadsheets},
    {"csv", TypeCategory::Spreadsheets},
    {"tsv", TypeCategory::Spreadsheets},
    {"numbers", TypeCategory::Spreadsheets},
    // Presentations
    {"ppt", TypeCategory::Presentations},
    {"pptx", TypeCategory::Presentations},
    {"pptm", TypeCategory::Presentations},
    {"pps", TypeCategory::Presentations},
    {"ppsx", TypeCategory::Presentations},
    {"pot", TypeCategory::Presentations},
    {"potx", TypeCategory::Presentations},
    {"odp", TypeCategory::Presentations},
    {"otp", TypeCategory::Presentations},
    {"key", TypeCategory::Presentations},
    // Archives
    {"zip", TypeCategory::Archives},
    {"rar", TypeCategory::Archives},
    {"7z", TypeCategory::Archives},
    {"gz", TypeCategory::Archives},
    {"tgz", TypeCategory::Archives},
    {"bz2", TypeCategory::Archives},
    {"tbz2", TypeCategory::Archives},
    {"xz", TypeCategory::Archives},
    {"txz", TypeCategory::Archives},
    {"zst", TypeCategory::Archives},
    {"lz", TypeCategory::Archives},
    {"lzma", TypeCategory::Archives},
    {"z", TypeCategory::Archives},
    {"tar", TypeCategory::Archives},
    {"cab", TypeCategory::Archives},
    {"arj", TypeCategory::Archives},
    {"lzh", TypeCategory::Archives},
    {"iso", TypeCategory::Archives},
    // Audio
    {"mp3", TypeCategory::Audio},
    {"wav", TypeCategory::Audio},
    {"wma", TypeCategory::Audio},
    {"flac", TypeCategory::Audio},
    {"ogg", TypeCategory::Audio},
    {"oga", TypeCategory::Audio},
    {"opus", TypeCategory::Audio},
    {"m4a", TypeCategory::Audio},
    {"aac", TypeCategory::Audio},
    {"aif", TypeCategory::Audio},
    {"aiff", TypeCategory::Audio},
    {"mid", TypeCategory::Audio},
    {"midi", TypeCategory::Audio},
    {"amr", TypeCategory::Audio},
    {"ra", TypeCategory::Audio},
    {"ape", TypeCategory::Audio},
    // Video
    {"mp4", TypeCategory::Video},
    {"m4v", TypeCategory::Video},
    {"mov", TypeCategory::Video},
    {"avi", TypeCategory::Video},
    {"wmv", TypeCategory::Video},
    {"mkv", TypeCategory::Video},
    {"webm", TypeCategory::Video},
    {"mpg", TypeCategory::Video},
    {"mpeg", TypeCategory::Video},
    {"3gp", TypeCategory::Video},
    {"3g2", TypeCategory::Video},
    {"flv", TypeCategory::Video},
    {"vob", TypeCategory::Video},
    {"mts", TypeCategory::Video},
    {"m2ts", TypeCategory::Video},
    {"ogv", TypeCategory::Video},
    {"asf", TypeCategory::Video},
    // E-mail
    {"eml", TypeCategory::EMail},
    {"emlx", TypeCategory::EMail},
    {"msg", TypeCategory::EMail},
    {"pst", TypeCategory::EMail},
    {"ost", TypeCategory::EMail},
    {"mbox", TypeCategory::EMail},
    {"mbx", TypeCategory::EMail},
    {"dbx", TypeCategory::EMail},
};

constexpr std::size_t kExtensionCount = std::size(kNamedExtensions);

constexpr std::array<ExtensionEntry, kExtensionCount> SortedExtensions() {
  std::array<ExtensionEntry, kExtensionCount> entries{};
  for (std::size_t k = 0; k < kExtensionCount; ++k) {
    entries[k] = {PackExtension(kNamedExtensions[k].Extension), kNamedExtensions[k].Category};
  }
  std::sort(entries.begin(), entries.end(),
            [](const ExtensionEntry& a, const ExtensionEntry& b) { return a.Packed < b.Packed; });
  return entries;
}

// Being constexpr, the packing and sorting are done at compile time, and the binary search can
// rely on the order from the start.
constexpr std::array<ExtensionEntry, kExtensionCount> kExtensions = SortedExtensions();

// Looks at what follows the last dot: "archive.tar.gz" is judged by "gz", and a name such as
// ".zip" counts as having that extension. No dot, nothing after it or an extension outside the
// table gives none.
std::optional<TypeCategory> ExtensionCategory(std::u16string_view name) {
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view ext = name.substr(dot + 1);
  // A ninth character would push the first one out of the 64 bits and could make a long extension
  // equal to a listed one.
  if (ext.empty() || ext.size() > 8) return std::nullopt;
  std::uint64_t packed = 0;
  for (char16_t c : ext) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
    // Refusing other units also keeps values above 0xFF from spilling into the neighbouring byte
    // of the packed number.
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return std::nullopt;
    packed = (packed << 8) | c;
  }
  const auto* found = std::lower_bound(
      kExtensions.begin(), kExtensions.end(), packed,
      [](const ExtensionEntry& entry, std::uint64_t key) { return entry.Packed < key; });
  // The search returns the first entry not below the key, which may be a different extension or
  // the end.
  if (found == kExtensions.end() || found->Packed != packed) return std::nullopt;
  return found->Category;
}

// FILETIME of a moment given in seconds since 1970.
constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ull;

// The whole text has to be a number: from_chars stops at the "x" of "5x" without an error, so the
// end is compared as well.
bool ParseNumber(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string_view TypeCategoryKeyword(TypeCategory category) {
  return kCategoryKeywords[static_cast<std::size_t>(category)];
}

std::optional<TypeCategory> TypeCategoryFromKeyword(std::string_view keyword) {
  for (std::size_t k = 0; k < kCategoryKeywords.size(); ++k) {
    if (kCategoryKeywords[k] == keyword) return static_cast<TypeCategory>(k);
  }
  // A second accepted spelling; TypeCategoryKeyword gives back "email" for it.
  if (keyword == "e-mail") return TypeCategory::EMail;
  return std::nullopt;
}

// There is no default label, so a compiler that checks switches over enums can point out a
// condition added later. Unknown shares the final return with values outside the enum.
std::string_view ConditionKeyword(ItemCondition condition) {
  switch (condition) {
    case ItemCondition::Intact:
      return "intact";
    case ItemCondition::Partial:
      return "partial";
    case ItemCondition::Overwritten:
      return "overwritten";
    case ItemCondition::Live:
      return "live";
    case ItemCondition::Conflict:
      return "conflict";
    case ItemCondition::Carved:
      return "carved";
    case ItemCondition::Unconfirmed:
      return "unconfirmed";
    case ItemCondition::Unknown:
      break;
  }
  return "unknown";
}

// Searches by the words ConditionKeyword returns, so the two cannot disagree; a new condition has
// to join this list to be recognized.
std::optional<ItemCondition> ConditionFromKeyword(std::string_view keyword) {
  for (const ItemCondition condition :
       {ItemCondition::Unknown, ItemCondition::Intact, ItemCondition::Partial,
        ItemCondition::Overwritten, ItemCondition::Live, ItemCondition::Conflict,
        ItemCondition::Carved, ItemCondition::Unconfirmed}) {
    if (ConditionKeyword(condition) == keyword) return condition;
  }
  return std::nullopt;
}

TypeCategory CategoryForName(std::u16string_view name) {
  return ExtensionCategory(name).value_or(TypeCategory::Other);
}

// A check outranks the name: content that failed it is Other even if the extension is listed.
// Where one format serves several kinds of file, the extension decides, but only among the kinds
// that format can hold.
TypeCategory CategoryOf(const RecoveredItem& item, const std::optional<CheckedFormat>& checked) {
  if (!checked) return CategoryForName(item.Name);
  if (!checked->IsThisFormat) return TypeCategory::Other;
  // Takes the extension's category if it is among `theirs`, else `otherwise`. Zip content named
  // "report.docx" becomes Documents, while the same content named "photo.jpg" stays in Archives.
  const auto byName = [&item](std::initializer_list<TypeCategory> theirs, TypeCategory otherwise) {
    const auto category = ExtensionCategory(item.Name);
    if (category && std::find(theirs.begin(), theirs.end(), *category) != theirs.end()) {
      return *category;
    }
    return otherwise;
  };
  switch (checked->Format) {
    case ContentFormat::Jpeg:
    case ContentFormat::Png:
    case ContentFormat::Gif:
    case ContentFormat::Bmp:
    case ContentFormat::Tiff:
      return TypeCategory::Pictures;
    case ContentFormat::Pdf:
    case ContentFormat::Rtf:
      return TypeCategory::Documents;
    case ContentFormat::Gzip:
    case ContentFormat::SevenZip:
    case ContentFormat::Rar:
      return TypeCategory::Archives;
    // One container serves several office and mail formats, so "doc", "xls", "ppt" and "msg" part
    // ways here by name.
    case ContentFormat::CompoundFile:
      return byName({TypeCategory::Documents, TypeCategory::Spreadsheets,
                     TypeCategory::Presentations, TypeCategory::EMail},
                    TypeCategory::Documents);
    case ContentFormat::Mp3:
    case ContentFormat::Flac:
      return TypeCategory::Audio;
    case ContentFormat::Ogg:
      return byName({TypeCategory::Audio, TypeCategory::Video}, TypeCategory::Audio);
    case ContentFormat::Zip:
      return byName({TypeCategory::Documents, TypeCategory::Spreadsheets,
                     TypeCategory::Presentations, TypeCategory::Archives},
                    TypeCategory::Archives);
    // Unlike the other containers, this one has no likely kind to fall back on: "wav", "avi" and
    // "webp" are told apart by name, and the rest is Other.
    case ContentFormat::Riff:
      return byName({TypeCategory::Audio, TypeCategory::Video, TypeCategory::Pictures},
                    TypeCategory::Other);
    case ContentFormat::IsoMedia:
      return byName({TypeCategory::Audio, TypeCategory::Video, TypeCategory::Pictures},
                    TypeCategory::Video);
    case ContentFormat::Text:
      return byName({TypeCategory::Documents, TypeCategory::Spreadsheets, TypeCategory::EMail},
                    TypeCategory::Documents);
    case ContentFormat::Sqlite:
      break;
  }
  // Reached for Sqlite and for formats without a case of their own; a mail extension is the one
  // thing the name can still add.
  return byName({TypeCategory::EMail}, TypeCategory::Other);
}

// MatchCase and Checked are left out, as they change how a criterion is tested and select nothing
// themselves. A limit that is set to zero still counts as a criterion.
bool ItemFilter::Active() const {
  return Categories != 0 || MinSize || MaxSize || ModifiedFrom || ModifiedUntil ||
         Conditions != 0 || !NamePattern.empty();
}

// All set criteria must hold, and one left unset lets everything through. Folders fail even with
// no criterion set, so a caller has to treat them separately.
bool ItemFilter::Matches(const RecoveredItem& item) const {
  if (item.IsFolder()) return false;
  // Both size limits are part of the range: with a minimum and maximum of 4096, a file of exactly
  // 4096 bytes matches.
  if (MinSize && item.Size < *MinSize) return false;
  if (MaxSize && item.Size > *MaxSize) return false;
  if (ModifiedFrom || ModifiedUntil) {
    // An unknown time is in no range.
    if (item.ModifiedTime == 0) return false;
    if (ModifiedFrom && item.ModifiedTime < *ModifiedFrom) return false;
    // The upper end is excluded, so a range ending at one midnight and another starting there
    // never share a file.
    if (ModifiedUntil && item.ModifiedTime >= *ModifiedUntil) return false;
  }
  if (Conditions != 0 && (Conditions & ConditionBit(item.Condition())) == 0) return false;
  if (Categories != 0) {
    // The check is asked for only when categories are chosen and the tests above have passed.
    // Without a check function the name decides.
    const TypeCategory category =
        CategoryOf(item, Checked ? Checked(item) : std::optional<CheckedFormat>());
    if ((Categories & CategoryBit(category)) == 0) return false;
  }
  // Same rules as the search, so "*.doc" also accepts "letter.docx".
  if (!NamePattern.empty() && !MatchPattern(NamePattern, item.Name, MatchCase)) return false;
  return true;
}

// Results follow the node order of the index, folder by folder, and not the depth-first order of
// FindNextItem. An inactive filter yields the files of the whole index.
std::vector<FilteredFile> CollectMatches(const TreeIndex& index, const ItemFilter& filter) {
  std::vector<FilteredFile> files;
  constexpr std::size_t kAhead = 16;
  for (std::uint32_t node = 0; node < index.NodeCount(); ++node) {
    const auto children = index.Children(node);
    const std::size_t n = children.size();
    for (std::size_t k = 0; k < n; ++k) {
      // Fetching ahead: the items lie wherever the scan made them.
      if (k + kAhead < n) __builtin_prefetch(children[k + kAhead]);
      // Reading the name pointer touches the item itself, which was requested eight steps earlier
      // and has likely arrived by now.
      if (k + kAhead / 2 < n) __builtin_prefetch(children[k + kAhead / 2]->Name.data());
      RecoveredItem* item = children[k];
      if (filter.Matches(*item)) files.push_back({item, node});
    }
  }
  return files;
}

// Ticks or unticks the given files, then recomputes only the folders on their way up to the root.
// The totals are counted afresh over the whole index. Returns the nodes whose state changed,
// highest number first, so children come before their parents.
std::vector<std::uint32_t> MarkFiles(TreeIndex& index, TreeTotals& totals,
                                     std::span<const FilteredFile> files, std::uint8_t mark) {
  mark = mark != 0 ? 1 : 0;
  const std::uint32_t count = index.NodeCount();
  std::vector<std::uint8_t> dirty(count, 0);
  for (const FilteredFile& file : files) {
    // Folder marks are derived from their contents below, so a folder in the list is passed over,
    // as is a node number the index does not have.
    if (file.Item->IsFolder() || file.FolderNode >= count) continue;
    file.Item->CheckMark = mark;
    dirty[file.FolderNode] = 1;
  }
  // Breadth-first nodes: walking them backwards settles every child folder before its parent.
  std::vector<std::uint32_t> changed;
  // Tests before it decrements, which lets the unsigned counter reach node 0 and stop there
  // without wrapping.
  for (std::uint32_t at = count; at-- > 0;) {
    if (!dirty[at]) continue;
    TreeNode& n = index.Node(at);
    std::size_t ticked = 0;
    bool partial = false;
    for (const RecoveredItem* c : index.Children(at)) ticked += c->CheckMark != 0 ? 1 : 0;
    for (std::uint32_t k = 0; k < n.folderCount; ++k) {
      // A partly ticked folder carries a CheckMark of 1 and would count as fully ticked, so its
      // state has to be looked at too.
      partial = partial || index.Node(n.firstFolder + k).state == kStatePartial;
    }
    // Of three children, none ticked gives unticked and two give partial; three give ticked unless
    // one of them is a partial folder.
    const std::uint8_t state = ticked == 0 && !partial              ? kStateUnticked
                               : ticked == n.childCount && !partial ? kStateTicked
                                                                    : kStatePartial;
    // A partial folder is marked as well, since the recount below enters only marked folders.
    n.item->CheckMark = state != kStateUnticked ? 1 : 0;
    if (n.state != state) {
      n.state = state;
      changed.push_back(at);
    }
    // Done even if this state stayed the same, so the whole chain up to the root is settled again.
    if (n.parent != kNoNode) dirty[n.parent] = 1;
  }
  // Recounted as TreeSelection::Recount does, over the index.
  totals.SelectedFiles = 0;
  totals.SelectedFolders = 0;
  totals.SelectedBytes = 0;
  std::vector<std::uint8_t> entered(count, 0);
  for (std::uint32_t at = 0; at < count; ++at) {
    const TreeNode& n = index.Node(at);
    // A folder counts only if it and its ancestors are marked. Parents have lower numbers, so
    // `entered` is already final for them; the root has no parent to ask.
    if (n.item->CheckMark == 0 || (at != 0 && !entered[n.parent])) continue;
    entered[at] = 1;
    // The root is included when it is marked, while folders without children are not counted.
    if (n.childCount) ++totals.SelectedFolders;
    for (const RecoveredItem* c : index.Children(at)) {
      if (c->CheckMark != 0 && !c->IsFolder()) {
        ++totals.SelectedFiles;
        totals.SelectedBytes += c->Size;
      }
    }
  }
  return changed;
}

// Removes ticks from files the filter rejects and returns how many it removed. It writes CheckMark
// alone: node states and totals stay as they were.
std::uint64_t UntickUnmatched(TreeIndex& index, const ItemFilter& filter) {
  std::uint64_t unticked = 0;
  for (std::uint32_t at = index.NodeCount(); at-- > 0;) {
    bool anyTicked = false;
    for (RecoveredItem* c : index.Children(at)) {
      if (c->CheckMark != 0 && !c->IsFolder() && !filter.Matches(*c)) {
        c->CheckMark = 0;
        ++unticked;
      }
      // Child folders among these items were settled earlier in the backward walk, so a tick deep
      // down carries up to the root.
      anyTicked = anyTicked || c->CheckMark != 0;
    }
    RecoveredItem* folder = index.Node(at).item;
    // A ticked folder without children keeps its tick, as there are no contents to derive one
    // from.
    if (index.Node(at).childCount != 0 || folder->CheckMark == 0) {
      folder->CheckMark = anyTicked ? 1 : 0;
    }
  }
  return unticked;
}

// Reads a whole number with an optional binary unit: "4K" gives 4096. A fraction such as "1.5G" is
// refused, and so is a unit with no digits before it.
std::optional<std::uint64_t> ParseSizeText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t unit = 1;
  switch (text.back()) {
    case 'k':
    case 'K':
      unit = 1ull << 10;
      break;
    case 'm':
    case 'M':
      unit = 1ull << 20;
      break;
    case 'g':
    case 'G':
      unit = 1ull << 30;
      break;
    case 't':
    case 'T':
      unit = 1ull << 40;
      break;
    default:
      break;
  }
  if (unit != 1) text.remove_suffix(1);
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Compared by division, as the product itself could wrap: 16777215T still fits, while 16777216T
  // would be 2^64.
  if (value > std::numeric_limits<std::uint64_t>::max() / unit) return std::nullopt;
  return value * unit;
}

// Accepts a date alone, meaning its midnight, or one followed by a space or "T" and a time with or
// without seconds. The result is a FILETIME taken as UTC, comparable with ModifiedTime.
std::optional<std::uint64_t> ParseDateText(std::string_view text) {
  // The length is tested first, so the fixed positions read here and below exist.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int year = 0;
  int month = 0;
  int day = 0;
  if (!ParseNumber(text.substr(0, 4), year) || !ParseNumber(text.substr(5, 2), month) ||
      !ParseNumber(text.substr(8, 2), day)) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // Refuses days the month does not have, such as 2023-02-29, and years before FILETIME begins,
  // which would turn negative in the unsigned result.
  if (!date.ok() || year < 1601) return std::nullopt;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::string_view rest = text.substr(10);
  if (!rest.empty()) {
    // Six characters are the separator with HH:MM, nine add :SS. The size test has to precede the
    // reads at positions 3 and 6.
    if ((rest[0] != ' ' && rest[0] != 'T') || (rest.size() != 6 && rest.size() != 9) ||
        rest[3] != ':' || !ParseNumber(rest.substr(1, 2), hour) ||
        !ParseNumber(rest.substr(4, 2), minute) ||
        (rest.size() == 9 && (rest[6] != ':' || !ParseNumber(rest.substr(7, 2), second))) ||
        hour > 23 || minute > 59 || second > 59) {
      return std::nullopt;
    }
  }
  const auto days = std::chrono::sys_days(date).time_since_epoch().count();
  // Moves the count from 1970 back to 1601: 1970-01-01 gives 11644473600 seconds, or
  // 116444736000000000 units.
  const std::int64_t seconds = static_cast<std::int64_t>(days) * 86400 + hour * 3600 + minute * 60 +
                               second + static_cast<std::int64_t>(kSecondsFrom1601To1970);
  return static_cast<std::uint64_t>(seconds) * kFileTimeUnitsPerSecond;
}

}  // namespace velmora
