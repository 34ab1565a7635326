// Output of the command line's listings: text formatted straight into one buffer and written
// out in large blocks, with JSON string escaping for the JSON Lines form.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace velmora::cli {

// Appends `text` (UTF-8) to `out` escaped for the inside of a JSON string.
void AppendJsonEscaped(std::string& out, std::string_view text);

// `text` (UTF-8) as a quoted JSON string.
std::string JsonQuote(std::string_view text);

// Lines are formatted into Text() and go to the stream a block at a time: a listing of a
// million items costs a few hundred writes instead of a stream operation per field.
class OutputBuffer {
 public:
  explicit OutputBuffer(std::ostream& out) : out_(out) { text_.reserve(kBlockBytes + 4096); }
  ~OutputBuffer() { Flush(); }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  std::string& Text() { return text_; }
  void Append(std::string_view text) { text_.append(text); }
  void Append(char c) { text_.push_back(c); }
  void AppendNumber(std::uint64_t value);
  // Ends a line; writes the buffer once it holds a block.
  void EndLine() {
    text_.push_back('\n');
    if (text_.size() >= kBlockBytes) Flush();
  }
  void Flush();

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{256} * 1024;
  std::ostream& out_;
  std::string text_;
};

}  // namespace velmora::cli
