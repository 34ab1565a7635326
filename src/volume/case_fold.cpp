/*
 * Folds UTF-16 units through a table of runs found by binary search, with ASCII answered before
 * the table is touched; the name comparison folds both sides unit by unit and needs no buffer.
 */
#include "volume/case_fold.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

namespace {

// Units first, first + stride, ... up to last fold to unit + delta (mod 2^16).
struct FoldRun {
  std::uint16_t First;
  std::uint16_t Last;
  std::uint8_t Stride;
  std::uint16_t Delta;
};

constexpr FoldRun kFoldRuns[] = {
#include "volume/case_fold_table.inc"
};

}  // namespace

char16_t FoldCase(char16_t unit) {
  if (unit < 0x80)
    return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 0x20) : unit;
  // This finds the first run starting past the unit, so the run before it is the one candidate;
  // runs must be sorted by First and not overlap.
  const auto* run = std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), unit,
                                     [](char16_t u, const FoldRun& r) { return u < r.First; });
  if (run == std::begin(kFoldRuns)) return unit;
  --run;
  // With First 0x100 and Stride 2, unit 0x103 leaves remainder 1 and is returned as it is.
  if (unit > run->Last || (unit - run->First) % run->Stride != 0) return unit;
  return static_cast<char16_t>(unit + run->Delta);
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace velmora
