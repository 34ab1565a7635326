/*
 * Keeps a message as a list of parts, each a literal or a string id with arguments, and turns it
 * into text only when asked. English() renders nested arguments first and passes the results to
 * FormatText, which fills the placeholders of the table's string.
 */
#include "presentation/table_text.h"

#include <cctype>
#include <ostream>
#include <utility>

#include "presentation/string_table.h"

namespace velmora {

TableText::TableText(std::string literal) {
  if (!literal.empty()) parts_.push_back({0, {}, std::move(literal)});
}

TableText::TableText(const char* literal) : TableText(std::string(literal ? literal : "")) {}

TableText::TableText(int id, std::vector<TableText> args) {
  parts_.push_back({id, std::move(args), {}});
}

TableText& TableText::operator+=(const TableText& more) {
  parts_.insert(parts_.end(), more.parts_.begin(), more.parts_.end());
  return *this;
}

// Judged by what would be shown: a part whose id has no text counts as empty, whatever its
// arguments.
bool TableText::empty() const {
  for (const Part& part : parts_) {
    if (part.Id != 0 ? !LoadString(part.Id).empty() : !part.Literal.empty()) return false;
  }
  return true;
}

std::string TableText::English() const {
  std::string out;
  for (const Part& part : parts_) {
    if (part.Id == 0) {
      out += part.Literal;
      continue;
    }
    std::vector<std::string> args;
    for (const TableText& arg : part.Args) args.push_back(arg.English());
    out += FormatText(LoadString(part.Id), args);
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const TableText& text) { return out << text.English(); }

std::string FormatText(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9';
    // Placeholders have one digit, so "%12" is argument 1 followed by a "2".
    if (c != '%' || !digit || static_cast<std::size_t>(text[i + 1] - '0') > args.size()) {
      out += c;
      continue;
    }
    out += args[static_cast<std::size_t>(text[i + 1] - '1')];
    std::size_t end = i + 2;
    // A printf type after it, as in %1!u!.
    if (end < text.size() && text[end] == '!') {
      std::size_t close = end + 1;
      while (close < text.size() && std::isalnum(static_cast<unsigned char>(text[close]))) ++close;
      // Skips the type only when it is complete: "%1!u!" goes whole, but in "%1!" or "%1!!" the
      // marks stay as text.
      if (close < text.size() && close > end + 1 && text[close] == '!') end = close + 1;
    }
    i = end - 1;
  }
  return out;
}

}  // namespace velmora
