// The parts of an item's content that could not be read and were delivered as zeros.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presentation/table_text.h"

namespace velmora {

class ContentGaps {
 public:
  struct Range {
    std::uint64_t First;  // byte offset in the item's content
    std::uint64_t End;    // one past the last byte
  };

  // Notes `length` zero-filled bytes at `offset`; ranges that touch or overlap are merged.
  void Add(std::uint64_t offset, std::uint64_t length);
  // Drops what lies at or past `end` (the item's size, or the part of it that was ever written).
  void ClipTo(std::uint64_t end);

  bool Empty() const { return ranges_.empty(); }
  const std::vector<Range>& Ranges() const { return ranges_; }
  // "bytes 0-4095 and 8192-12287": first and last byte of each range, in order; after the
  // eighth, how many bytes in how many ranges more.
  TableText Describe() const;

 private:
  std::vector<Range> ranges_;  // sorted, apart from each other
};

}  // namespace velmora
