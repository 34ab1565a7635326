/*
 * Clears the ticks of files whose extension is on an exclusion list, and vets new extensions
 * before they join it. Extensions are stored as UTF-8 but compared as UTF-16 without regard to
 * case. Unticking acts directly on the tree, so emptying the list later does not bring ticks back.
 */
#include "output/excluded_types.h"

#include <vector>

#include "output/output_names.h"
#include "volume/case_fold.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"

namespace velmora {

namespace {

bool IsExcluded(const std::u16string& name, const std::vector<std::u16string>& extensions) {
  const auto extension = FileExtension(name);
  // A name without an extension is never excluded.
  if (!extension) return false;
  for (const auto& excluded : extensions) {
    if (EqualIgnoringCase(*extension, excluded)) return true;
  }
  return false;
}

}  // namespace

void ApplyExcludedTypes(RecoveredItem* first,
                        const std::forward_list<ExcludedType>& excludedTypeList) {
  std::vector<std::u16string> extensions;
  for (const ExcludedType& type : excludedTypeList) extensions.push_back(FromUtf8(type.Extension));
  // Unticked items and everything below them are left alone; ticked folders are walked.
  const auto visit = [&](RecoveredItem* item, int) {
    if (item->CheckMark == 0) return false;
    if (!item->IsFolder() && IsExcluded(item->Name, extensions)) item->CheckMark = 0;
    return item->IsFolder();
  };
  for (RecoveredItem* top = first; top; top = top->NextSibling) {
    // The chain's own items are tested here, and only ticked folders are handed to WalkTree.
    if (visit(top, 0)) WalkTree(top, visit);
  }
}

bool HasForbiddenCharacter(const std::string& text) {
  return text.find_first_of(kForbiddenNameCharacters) != std::string::npos;
}

int ExtensionRefusal(const std::string& extension,
                     const std::forward_list<ExcludedType>& excludedTypeList) {
  const std::u16string wide = FromUtf8(extension);
  bool listed = false;
  for (const ExcludedType& type : excludedTypeList) {
    listed = listed || EqualIgnoringCase(FromUtf8(type.Extension), wide);
  }
  if (wide.empty() || listed) return 208;
  // The length is in UTF-16 units, so 110 characters that need surrogate pairs make 220 and are
  // refused.
  if (wide.size() > 219) return 245;
  if (HasForbiddenCharacter(extension)) return 246;
  return 0;
}

void FreeExcludedTypes(SaveSettings& settings) { settings.ExcludedTypeList.clear(); }

}  // namespace velmora
