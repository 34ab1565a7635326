// Filtering the files of the recovered-item tree by type, size, modification time, condition and
// name: the found-data page's flat view of matching files and list/recover's options share it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/content_check.h"
#include "volume/recovered_item.h"
#include "volume/tree_index.h"
#include "volume/tree_totals.h"

namespace velmora {

enum class TypeCategory : std::uint8_t {
  Pictures,
  Documents,
  Spreadsheets,
  Presentations,
  Archives,
  Audio,
  Video,
  EMail,
  Other,
};
inline constexpr int kTypeCategoryCount = 9;

// "pictures", "documents", ..., "email", "other": the words of the command line.
std::string_view TypeCategoryKeyword(TypeCategory category);
std::optional<TypeCategory> TypeCategoryFromKeyword(std::string_view keyword);
// "intact", "partial", "overwritten", "live", "conflict", "carved", "unconfirmed", "unknown".
std::string_view ConditionKeyword(ItemCondition condition);
std::optional<ItemCondition> ConditionFromKeyword(std::string_view keyword);

// The category a name's extension (after the last ".", without regard to case) belongs to.
TypeCategory CategoryForName(std::u16string_view name);

// What a content check made of a file: the format it checked, and whether the bytes are of it.
struct CheckedFormat {
  ContentFormat Format = ContentFormat::Text;
  bool IsThisFormat = false;
};
// Gives the check's result for an item where one was computed; none otherwise.
using CheckedFormatLookup = std::function<std::optional<CheckedFormat>(const RecoveredItem&)>;

// The category by the check where there is one: bytes that are not of the promised format make
// the file "other"; containers (ZIP, RIFF, MP4, text, SQLite) take the extension's category when
// it names one of theirs. Without a check, by the extension.
TypeCategory CategoryOf(const RecoveredItem& item, const std::optional<CheckedFormat>& checked);

inline constexpr std::uint16_t CategoryBit(TypeCategory category) {
  return static_cast<std::uint16_t>(1u << static_cast<unsigned>(category));
}
inline constexpr std::uint8_t ConditionBit(ItemCondition condition) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(condition));
}

// The criteria; every one left at its default lets every file pass. Folders never match.
struct ItemFilter {
  std::uint16_t Categories = 0;          // CategoryBit of each wanted category; 0: any type
  std::optional<std::uint64_t> MinSize;  // bytes, both ends included
  std::optional<std::uint64_t> MaxSize;
  std::optional<std::uint64_t> ModifiedFrom;   // FILETIME, included
  std::optional<std::uint64_t> ModifiedUntil;  // FILETIME, excluded
  std::uint8_t Conditions = 0;                 // ConditionBit of each wanted condition; 0: any
  std::u16string NamePattern;                  // Find's pattern ("*" and "?"); empty: any name
  bool MatchCase = false;
  // Where content checks were computed; null: types by extension alone.
  CheckedFormatLookup Checked;

  // Whether any criterion is set.
  bool Active() const;
  bool Matches(const RecoveredItem& item) const;
};

// A matching file and the node of the folder it is in.
struct FilteredFile {
  RecoveredItem* Item = nullptr;
  std::uint32_t FolderNode = kNoNode;
};

// Every file of the indexed tree that `filter` lets pass, folder by folder in the index's order
// and in sibling order within a folder.
std::vector<FilteredFile> CollectMatches(const TreeIndex& index, const ItemFilter& filter);

// Gives each of `files` (files, not folders) the mark `mark`, then brings the marks and check
// states of the folders above them up to date from their children, and recounts into `totals`.
// Returns the nodes whose state changed.
std::vector<std::uint32_t> MarkFiles(TreeIndex& index, TreeTotals& totals,
                                     std::span<const FilteredFile> files, std::uint8_t mark);

// Unticks every ticked file of the indexed tree that `filter` does not let pass, then gives each
// folder the mark 1 when something in it stays ticked and 0 otherwise; the files unticked. The
// tree states are not kept up to date: for the command line, before a recount.
std::uint64_t UntickUnmatched(TreeIndex& index, const ItemFilter& filter);

// "10K", "3M", "1G" (1024-based), or plain bytes; none for anything else.
std::optional<std::uint64_t> ParseSizeText(std::string_view text);
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]" (also with "T"), UTC, as a FILETIME; none when it is
// not a real date.
std::optional<std::uint64_t> ParseDateText(std::string_view text);

}  // namespace velmora
