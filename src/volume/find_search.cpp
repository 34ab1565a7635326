/*
 * Matches names against wildcard patterns and walks the indexed tree for the next item that meets
 * the confirmed criteria. A walk keeps no position between calls: each one starts at the root
 * again and passes over what FoundItems holds, so a series depends on that set being kept until
 * StartFindSeries or a search without a hit empties it.
 */
#include "volume/find_search.h"

#include <limits>

namespace velmora {

bool MatchPattern(std::u16string_view pattern, std::u16string_view name, bool matchCase) {
  const auto same = [matchCase](char16_t p, char16_t s) {
    return matchCase ? p == s : (p | 0x20) == (s | 0x20);
  };
  std::size_t p = 0;
  std::size_t s = 0;
  // Up to the first "*" the pattern is tied to the start of the name, so one mismatch ends the
  // test.
  while (s < name.size() && (p >= pattern.size() || pattern[p] != u'*')) {
    if (p >= pattern.size()) return false;
    if (!same(pattern[p], name[s]) && pattern[p] != u'?') return false;
    ++p;
    ++s;
  }
  const auto restIsStars = [&] {
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
  };
  if (s == name.size()) return restIsStars();

  // The pattern stands at a "*": it sets both resume points before any mismatch can use them.
  std::size_t resumeP = p;
  std::size_t resumeS = s;
  while (s < name.size()) {
    if (p == pattern.size()) return true;
    if (pattern[p] == u'*') {
      if (++p == pattern.size()) return true;
      resumeP = p;
      resumeS = s + 1;
    } else if (same(pattern[p], name[s]) || pattern[p] == u'?') {
      ++p;
      ++s;
    } else {
      // Goes back to just after the last "*" and lets it take one unit more. For "*ab" on "aab",
      // the "b" fails at the second "a", the retry starts there and matches.
      p = resumeP;
      s = resumeS++;
    }
  }
  return restIsStars();
}

std::uint64_t LeadingDecimal(std::u16string_view text) {
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    const auto digit = static_cast<std::uint64_t>(c - u'0');
    // The limit is tested before multiplying, and a value once saturated stays at the maximum
    // through further digits.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

bool FindState::PassesFindFilters(const RecoveredItem& item) const {
  if (FindSizeOn) {
    if (item.IsFolder()) return false;
    if (FindSizeMode == FindSizeModeKind::AtMost && item.Size >= FindSizeLimit) return false;
    if (FindSizeMode == FindSizeModeKind::AtLeast && item.Size <= FindSizeLimit) return false;
  }
  if (FindDateOn) {
    const std::uint16_t date =
        FindDateKind == FindDateKindValue::Creation ? item.CreationDate : item.AccessDate;
    // The year sits in the highest bits and the day in the lowest, so date words compare in
    // calendar order.
    if (date < FindDateFrom || date > FindDateTo) return false;
  }
  return true;
}

const RecoveredItem* FindState::FindNextItem(const TreeIndex& index) {
  // The index's child arrays let the walk fetch items and their names ahead of the test, where
  // sibling links would make it wait on every item.
  constexpr std::size_t kAhead = 16;
  struct Frame {
    std::uint32_t node;
    std::uint32_t next;    // next child to test
    std::uint32_t folder;  // row of the next child folder among the node's folders
  };
  std::vector<Frame> stack;
  if (index.NodeCount() > 0) stack.push_back({0, 0, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto children = index.Children(top.node);
    if (top.next >= children.size()) {
      stack.pop_back();
      continue;
    }
    // Both counters of the frame are advanced before a push, which may move the stack and leave
    // `top` dangling.
    const std::size_t k = top.next++;
    if (k + kAhead < children.size()) __builtin_prefetch(children[k + kAhead]);
    if (k + kAhead / 2 < children.size()) __builtin_prefetch(children[k + kAhead / 2]->Name.data());
    const RecoveredItem* item = children[k];
    if (MatchPattern(FindPattern, item->Name, FindMatchCase) && !FoundItems.contains(item) &&
        PassesFindFilters(*item)) {
      FoundItems.insert(item);
      LastFoundItem = item;
      return item;
    }
    if (item->IsFolder()) {
      // Pairs child folders with index rows by counting them, so the index must number them in the
      // order they stand among the children.
      const std::uint32_t child = index.ChildFolder(top.node, top.folder++);
      stack.push_back({child, 0, 0});
    }
  }
  FoundItems.clear();
  LastFoundItem = nullptr;
  return nullptr;
}

void FindState::StartFindSeries() {
  FoundItems.clear();
  LastFoundItem = nullptr;
}

}  // namespace velmora
