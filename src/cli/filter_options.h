// The filter options list and recover share: --type, --min-size, --max-size, --modified-after,
// --modified-before, --condition and --name.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "volume/item_filter.h"

namespace velmora::cli {

struct FilterOptions {
  std::vector<std::string> Types;
  std::string MinSize;
  std::string MaxSize;
  std::string ModifiedAfter;
  std::string ModifiedBefore;
  std::vector<std::string> Conditions;
  std::string Name;
};

void AddFilterOptions(CLI::App& command, FilterOptions& options);

// The filter the options give; false after telling the user which one is wrong.
bool MakeItemFilter(const FilterOptions& options, ItemFilter& filter);

}  // namespace velmora::cli
