/*
 * Offers the filter options on a subcommand and turns what was typed into an ItemFilter. The work
 * has two stages: AddFilterOptions binds the options to plain text fields, and MakeItemFilter
 * interprets that text once parsing has filled them. A word, size or date that can't be understood
 * is named on stderr and makes MakeItemFilter return false. The filter may then be half filled, so
 * callers must not use it. An option that wasn't given adds no condition of its own.
 */
#include "cli/filter_options.h"

#include <iostream>

#include "cli/item_path.h"
#include "volume/utf8_conversion.h"

namespace velmora::cli {

void AddFilterOptions(CLI::App& command, FilterOptions& options) {
  // No validator is attached here: the words are checked in MakeItemFilter, which can name the
  // wrong one and list those it accepts. The delimiter lets "audio,video" arrive as two entries.
  command
      .add_option("--type", options.Types,
                  "Only files of these types: pictures, documents, spreadsheets, presentations, "
                  "archives, audio, video, email, other (by the name's extension)")
      ->delimiter(',');
  command.add_option("--min-size", options.MinSize,
                     "Only files of at least this size: bytes, or with K, M, G (1024-based)");
  command.add_option("--max-size", options.MaxSize, "Only files of at most this size");
  // The lower bound is inclusive and the upper one exclusive, so after 2024-01-01 and before
  // 2024-02-01 covers exactly January, and adjoining ranges don't overlap.
  command.add_option("--modified-after", options.ModifiedAfter,
                     "Only files modified at or after this time (YYYY-MM-DD[ HH:MM[:SS]], UTC)");
  command.add_option("--modified-before", options.ModifiedBefore,
                     "Only files modified before this time (YYYY-MM-DD[ HH:MM[:SS]], UTC)");
  command
      .add_option("--condition", options.Conditions,
                  "Only files in these conditions: intact, partial, overwritten, live, conflict, "
                  "carved, unconfirmed, unknown")
      ->delimiter(',');
  command.add_option("--name", options.Name,
                     "Only files whose name matches this pattern (* and ? as in Find, without "
                     "regard to case)");
}

bool MakeItemFilter(const FilterOptions& options, ItemFilter& filter) {
  // Starts from an empty filter, so nothing from an earlier use of the caller's object mixes with
  // the bits added below.
  filter = ItemFilter{};
  for (const std::string& type : options.Types) {
    const auto category = TypeCategoryFromKeyword(type);
    if (!category) {
      std::cerr << "--type " << TerminalText(type)
                << ": not a type (pictures, documents, spreadsheets, presentations, archives, "
                   "audio, video, email, other).\n";
      return false;
    }
    // Each word adds its bit, so several types widen the choice and naming one twice changes
    // nothing.
    filter.Categories |= CategoryBit(*category);
  }
  for (const std::string& word : options.Conditions) {
    const auto condition = ConditionFromKeyword(word);
    if (!condition) {
      std::cerr << "--condition " << TerminalText(word)
                << ": not a condition (intact, partial, overwritten, live, conflict, carved, "
                   "unconfirmed, unknown).\n";
      return false;
    }
    filter.Conditions |= ConditionBit(*condition);
    // list prints an unconfirmed file as "unknown": the word selects what it shows.
    if (*condition == ItemCondition::Unknown) {
      // One way only: "unknown" sets both bits, while "unconfirmed" sets just its own.
      filter.Conditions |= ConditionBit(ItemCondition::Unconfirmed);
    }
  }
  // Empty text means the option wasn't given: `into` keeps no value and the result is true.
  // Otherwise the parsed value is stored, and a failed parse leaves it empty, which is what the
  // return value reports. `date` below follows the same pattern.
  const auto size = [](const std::string& text, const char* option,
                       std::optional<std::uint64_t>& into) {
    if (text.empty()) return true;
    into = ParseSizeText(text);
    if (!into) std::cerr << option << ' ' << TerminalText(text) << ": not a size (e.g. 10K).\n";
    return into.has_value();
  };
  const auto date = [](const std::string& text, const char* option,
                       std::optional<std::uint64_t>& into) {
    if (text.empty()) return true;
    into = ParseDateText(text);
    if (!into) {
      std::cerr << option << ' ' << TerminalText(text)
                << ": not a date (YYYY-MM-DD or YYYY-MM-DD HH:MM).\n";
    }
    return into.has_value();
  };
  // || stops at the first failure, so only the first bad value is reported.
  if (!size(options.MinSize, "--min-size", filter.MinSize) ||
      !size(options.MaxSize, "--max-size", filter.MaxSize) ||
      !date(options.ModifiedAfter, "--modified-after", filter.ModifiedFrom) ||
      !date(options.ModifiedBefore, "--modified-before", filter.ModifiedUntil)) {
    return false;
  }
  filter.NamePattern = FromUtf8(options.Name);
  return true;
}

}  // namespace velmora::cli
