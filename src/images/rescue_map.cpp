/*
 * Parses a ddrescue map into a list of adjoining blocks and wraps an image so that reads succeed
 * only where the map marks the bytes as rescued. ApplyRescueMap drives this: the map file is read
 * whole, parsed line by line, checked against the image's size and handed to RescueMapDevice,
 * which keeps just the rescued areas, merged and in order. ReadAt looks a request up in those
 * areas before passing it to the image. Failures while loading come back as an empty result with
 * the message in `error`.
 */
#include "images/rescue_map.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

// A map of a badly failing disk has a line per bad area; this is far more than any real one.
constexpr std::size_t kMapBytesLimit = 256u * 1024 * 1024;

std::string FileName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The fields are views into `line` and last only as long as its text. Counting '\r' as a blank
// lets files with CRLF line ends parse.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    // Trailing blanks leave an empty stretch here. Skipping it keeps every field non-empty, as the
    // parser's fields[0][0] needs.
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

// "0x1F" or "31". A decimal with a leading zero is refused: ddrescue would read it as octal.
std::optional<std::uint64_t> Number(std::string_view text) {
  unsigned base = 10;
  // A bare "0x" fails the size test and is refused below for its leading zero; "0" alone is a
  // valid decimal.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.empty() || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 in decimal, a
    // digit 5 gives exactly UINT64_MAX and passes, while 6 is refused.
    if (value > (UINT64_MAX - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

bool IsBlockStatus(std::string_view s) {
  return s.size() == 1 && std::string_view("?*/-+").find(s[0]) != std::string_view::npos;
}

// The current status adds ddrescue's filling ('F') and generating ('G') phases.
bool IsCurrentStatus(std::string_view s) {
  return s.size() == 1 && std::string_view("?*/-FG+").find(s[0]) != std::string_view::npos;
}

}  // namespace

std::uint64_t RescueMap::End() const {
  return Blocks.empty() ? 0 : Blocks.back().Position + Blocks.back().Size;
}

std::uint64_t RescueMap::RescuedBytes() const {
  std::uint64_t total = 0;
  for (const RescueBlock& block : Blocks) {
    if (block.Status == '+') total += block.Size;
  }
  return total;
}

std::uint64_t RescueMap::RescuedEnd() const {
  // Blocks are in order, so the first '+' met from the back ends the last rescued area.
  for (auto it = Blocks.rbegin(); it != Blocks.rend(); ++it) {
    if (it->Status == '+') return it->Position + it->Size;
  }
  return 0;
}

std::optional<RescueMap> ParseRescueMap(std::string_view text, const std::string& shownName,
                                        TableText& error) {
  RescueMap map;
  bool haveCurrent = false;
  std::size_t lineNumber = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::string_view line = text.substr(at, end - at);
    // When the last line has no newline this steps one past the text's size, which ends the loop.
    at = end + 1;
    ++lineNumber;
    const auto fields = Fields(line);
    if (fields.empty() || fields[0][0] == '#') continue;
    const std::string number = std::to_string(lineNumber);
    if (!haveCurrent) {
      // Older ddrescue versions write no pass number.
      const auto position = fields.size() >= 2 ? Number(fields[0]) : std::nullopt;
      const bool passOk = fields.size() == 2 || (fields.size() == 3 && Number(fields[2]));
      // `position` is empty when there are fewer than two fields, so fields[1] is reached only
      // when it exists.
      if (!position || !IsCurrentStatus(fields[1]) || !passOk) {
        error = TableText(1392, {shownName, number, "current_pos  current_status  current_pass"});
        return std::nullopt;
      }
      map.CurrentPosition = *position;
      map.CurrentStatus = fields[1][0];
      haveCurrent = true;
      continue;
    }
    const auto position = fields.size() == 3 ? Number(fields[0]) : std::nullopt;
    const auto size = fields.size() == 3 ? Number(fields[1]) : std::nullopt;
    // The sum test keeps Position + Size within 64 bits, which End() and the device's merged areas
    // depend on.
    if (!position || !size || *size == 0 || *size > UINT64_MAX - *position ||
        !IsBlockStatus(fields[2])) {
      error = TableText(1392, {shownName, number, "pos  size  status"});
      return std::nullopt;
    }
    // Gaps, overlaps and disorder are all refused: after a block at 0 of size 0x200 the next must
    // start at 0x200. The first block may start anywhere.
    if (!map.Blocks.empty() && *position != map.End()) {
      error = TableText(1393, {shownName, number});
      return std::nullopt;
    }
    map.Blocks.push_back({*position, *size, fields[2][0]});
  }
  // Text with nothing but comments ends here; a current-position line with no blocks after it is
  // accepted as an empty map.
  if (!haveCurrent) {
    error = TableText(1391, {shownName});
    return std::nullopt;
  }
  return map;
}

std::optional<RescueMap> ReadRescueMap(const std::string& path, TableText& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const auto failed = [&](int why) {
    error = TableText(1390, {path, std::string(std::strerror(why))});
    return std::nullopt;
  };
  if (fd < 0) return failed(errno);
  std::string text;
  char chunk[65536];
  int why = 0;
  while (true) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Copied at once, because close() below may change errno.
    if (n < 0) why = errno;
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    if (text.size() > kMapBytesLimit) {
      why = EFBIG;
      break;
    }
  }
  ::close(fd);
  if (why != 0) return failed(why);
  return ParseRescueMap(text, path, error);
}

// `image_` is declared first and so initialized first. The parameter is null after the move, which
// is why size_ asks `image_`.
RescueMapDevice::RescueMapDevice(std::unique_ptr<Device> image, const RescueMap& map)
    : image_(std::move(image)),
      rescuedBytes_(map.RescuedBytes()),
      mapEnd_(map.End()),
      size_(std::max(image_->Size(), map.End())) {
  for (const RescueBlock& block : map.Blocks) {
    if (block.Status != '+') continue;
    // Joining neighbours lets Rescued() look at a single area: '+' blocks [0, 100) and [100, 300)
    // become [0, 300), so a read of [50, 150) passes.
    if (!rescued_.empty() && rescued_.back().second == block.Position) {
      rescued_.back().second += block.Size;
    } else {
      rescued_.emplace_back(block.Position, block.Position + block.Size);
    }
  }
}

bool RescueMapDevice::Rescued(std::uint64_t first, std::uint64_t end) const {
  if (first >= end) return true;
  // The last rescued area starting at or before `first` must reach `end`.
  auto it = std::upper_bound(rescued_.begin(), rescued_.end(), first,
                             [](std::uint64_t at, const auto& area) { return at < area.first; });
  // With areas [0, 100) and [200, 300), a request [250, 280) steps back to the second and passes;
  // [50, 210) steps back to the first, which ends at 100, and fails.
  if (it == rescued_.begin()) return false;
  --it;
  return it->second >= end;
}

bool RescueMapDevice::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (buffer.empty()) return true;
  if (offset >= size_) return false;
  // What lies past the end comes back as zeros, as from any source; the rest must be rescued.
  const std::uint64_t end = offset + std::min<std::uint64_t>(buffer.size(), size_ - offset);
  if (!Rescued(offset, end)) return false;
  return image_->ReadAt(offset, buffer);
}

std::unique_ptr<Device> ApplyRescueMap(std::unique_ptr<Device> image, const std::string& imageName,
                                       const std::string& mapPath, TableText& error) {
  const auto map = ReadRescueMap(mapPath, error);
  if (!map) return nullptr;
  // Compared with RescuedEnd() and not End(): an unread tail may lie past a short image, but
  // rescued bytes must be in it.
  if (map->RescuedEnd() > image->Size()) {
    error = TableText(1394, {mapPath, imageName, std::to_string(map->RescuedEnd()),
                             std::to_string(image->Size())});
    return nullptr;
  }
  return std::make_unique<RescueMapDevice>(std::move(image), *map);
}

namespace {

// The total is the map's end, not the device's size. 992 of 1000 bytes gives 9920 hundredths,
// shown as 99.20; long double keeps the product from overflowing 64 bits.
TableText MapNote(const std::string& mapPath, std::uint64_t rescued, std::uint64_t total) {
  // Two decimals, cut rather than rounded: 99.999 % rescued is not shown as 100 %.
  const std::uint64_t hundredths =
      total == 0 ? 0
                 : static_cast<std::uint64_t>(static_cast<long double>(rescued) * 10000.0L /
                                              static_cast<long double>(total));
  char percent[32];
  std::snprintf(percent, sizeof percent, "%llu.%02llu",
                static_cast<unsigned long long>(hundredths / 100),
                static_cast<unsigned long long>(hundredths % 100));
  return TableText(1398, {FileName(mapPath), std::string(percent)});
}

}  // namespace

TableText RescueMapDevice::Describe(const std::string& mapPath) const {
  return MapNote(mapPath, rescuedBytes_, mapEnd_);
}

TableText DescribeRescueMap(const std::string& mapPath, const RescueMap& map) {
  return MapNote(mapPath, map.RescuedBytes(), map.End());
}

}  // namespace velmora
