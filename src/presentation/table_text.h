// A text for the user in the string table's terms: table strings with their arguments, joined
// with literal pieces (paths, sizes, the system's error texts). The engine raises its messages
// as these, so the desktop program can show them in its own language; the command line shows
// English().
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

namespace velmora {

class TableText {
 public:
  struct Part {
    int Id = 0;                   // 0: Literal
    std::vector<TableText> Args;  // for %1, %2, ... of string Id; texts of their own
    std::string Literal;          // UTF-8
  };

  TableText() = default;
  // A literal text, shown as it is in every language.
  TableText(std::string literal);  // NOLINT(google-explicit-constructor)
  TableText(const char* literal);  // NOLINT(google-explicit-constructor)
  // String `id` with `args` for its placeholders (literals, or table texts themselves).
  explicit TableText(int id, std::vector<TableText> args = {});
  TableText(int id, std::initializer_list<TableText> args)
      : TableText(id, std::vector<TableText>(args)) {}

  TableText& operator+=(const TableText& more);
  friend TableText operator+(TableText text, const TableText& more) { return text += more; }

  bool empty() const;
  const std::vector<Part>& Parts() const { return parts_; }
  // The text as the table gives it (the command line's).
  std::string English() const;

  friend bool operator==(const TableText& a, const TableText& b) {
    return a.English() == b.English();
  }

 private:
  std::vector<Part> parts_;
};

// English(), as the command line prints it.
std::ostream& operator<<(std::ostream& out, const TableText& text);

// `text` with its placeholders %1, %2, ... (also %1!u!, %1!s!, %1!d!) replaced by `args` in
// order; a placeholder without an argument stays as it is.
std::string FormatText(const std::string& text, const std::vector<std::string>& args);

}  // namespace velmora
