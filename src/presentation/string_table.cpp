/*
 * Builds one map of texts from the included table at the first lookup and hands out references
 * into it.
 */
#include "presentation/string_table.h"

#include <map>

namespace velmora {

namespace {

const std::map<int, std::string>& Table() {
  static const std::map<int, std::string> table = {
#define VU_STRING(id, text) {id, text},
#include "string_table.inc"
#undef VU_STRING
  };
  return table;
}

}  // namespace

const std::string& LoadString(int id) {
  static const std::string empty;
  const auto& table = Table();
  auto it = table.find(id);
  return it == table.end() ? empty : it->second;
}

std::string FormatString(int id, const std::string& arg) {
  std::string text = LoadString(id);
  // Replaces the first "%1" alone; `arg` is not searched, so a "%1" within it stays.
  if (auto pos = text.find("%1"); pos != std::string::npos) text.replace(pos, 2, arg);
  return text;
}

}  // namespace velmora
