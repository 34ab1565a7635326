/*
 * Packs item names into shared blocks as a length unit followed by the text, and holds the small
 * helpers that copy, link and extend items.
 */
#include "volume/recovered_item.h"

namespace velmora {

char16_t* NameStore::StoreUnits(std::size_t units) {
  // Above 8192 units a name gets its own allocation, so moving to a new block leaves fewer than
  // 8192 units unused in the old one.
  if (units > kNameBlockUnits / 4) {
    return longNames_.emplace_back(std::make_unique_for_overwrite<char16_t[]>(units)).get();
  }
  if (kNameBlockUnits - nameBlockUsed_ < units) {
    nameBlocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kNameBlockUnits));
    nameBlockUsed_ = 0;
  }
  char16_t* at = nameBlocks_.back().get() + nameBlockUsed_;
  nameBlockUsed_ += units;
  return at;
}

void NameStore::Clear() {
  nameBlocks_.clear();
  nameBlocks_.shrink_to_fit();
  longNames_.clear();
  longNames_.shrink_to_fit();
  // Counts as full, so the next short name allocates a block before back() is used.
  nameBlockUsed_ = kNameBlockUnits;
}

void ItemName::Assign(NameStore& store, std::u16string_view text) {
  if (text.empty()) {
    stored_ = nullptr;
    return;
  }
  // The length must fit the single unit in front of the text: 70000 units are cut to 65535.
  const std::size_t length = std::min<std::size_t>(text.size(), 0xFFFF);
  char16_t* at = store.StoreUnits(length + 1);
  at[0] = static_cast<char16_t>(length);
  std::copy_n(text.begin(), length, at + 1);
  stored_ = at;
}

std::u16string PlaceholderName(std::uint32_t key) {
  const std::string text = "#" + std::to_string(key);
  return std::u16string(text.begin(), text.end());
}

void CopyItemIdentity(RecoveredItem& to, const RecoveredItem& from) {
  to.CreationDate = from.CreationDate;
  to.AccessDate = from.AccessDate;
  to.ModifiedTime = from.ModifiedTime;
  to.ParentKey = from.ParentKey;
  to.Key = from.Key;
  to.Flags = from.Flags;
  to.Name = from.Name;
}

void AttachItemTo(RecoveredItem* folder, RecoveredItem* head) {
  if (!folder || !head) return;
  RecoveredItem* last = head;
  for (RecoveredItem* item = head; item; item = item->NextSibling) {
    item->Parent = folder;
    last = item;
  }
  // The old children follow the chain: A, B hung over C, D gives A, B, C, D.
  last->NextSibling = folder->FirstChild;
  folder->FirstChild = head;
}

void AppendSector(RecoveredItem* item, std::uint64_t sector) {
  if (sector == 0) {
    item->SectorList.clear();
    return;
  }
  item->SectorList.push_back(sector);
}

}  // namespace velmora
