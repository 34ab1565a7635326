// The items of the recovered-item tree: their names, their sector lists, and the link helpers
// that need no tree (volume/recovered_tree.h holds the tree itself).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::uint8_t InUse = 0x01;  // the entry is live, not deleted
inline constexpr std::uint8_t Folder = 0x02;
// Flags bits 0-3 hold the record's own flags (NTFS keeps two more there); the condition is above.
inline constexpr std::uint8_t kRecordStateFlags = 0x0F;

// Whether a file's content can still be on the volume; kept in bits 4-6 of Flags.
enum class ItemCondition : std::uint8_t {
  Unknown = 0,      // cannot be judged
  Intact = 1,       // every cluster the copy reads is free
  Partial = 2,      // some of them are taken by other files now
  Overwritten = 3,  // the first one is taken
  Live = 4,         // the file is not deleted
  Conflict = 5,     // another deleted file claims some of the same clusters
  Carved = 6,       // found by its content in free space, and its check holds (carving/)
  Unconfirmed = 7,  // the clusters after the first are free, but nothing shows they were its own
};

// Where the names of one tree are kept: 64 KiB blocks filled front to back, and the rare very
// long name in one of its own; all freed with the tree in one step.
class NameStore {
 public:
  // Room for `units` UTF-16 units, valid until Clear.
  char16_t* StoreUnits(std::size_t units);
  void Clear();

 private:
  static constexpr std::size_t kNameBlockUnits = 32 * 1024;
  std::vector<std::unique_ptr<char16_t[]>> nameBlocks_;
  std::vector<std::unique_ptr<char16_t[]>> longNames_;
  std::size_t nameBlockUsed_ = kNameBlockUnits;  // units taken in nameBlocks_.back()
};

// An item's name: UTF-16 text kept in its tree's name store rather than a heap block per item.
// Reads as a std::u16string_view (or a std::u16string copy); Assign copies the text into the
// store, which goes with the tree in one step, so assign on the thread that owns the tree.
// Copies of an ItemName share the text. The conversions are implicit on purpose: names are
// compared with and passed on as plain text.
class ItemName {
 public:
  ItemName() = default;

  // Copies `text` (at most 65535 units) into `store`; empty text stores nothing.
  void Assign(NameStore& store, std::u16string_view text);

  std::u16string_view View() const {
    return stored_ ? std::u16string_view(stored_ + 1, stored_[0]) : std::u16string_view();
  }
  operator std::u16string_view() const { return View(); }
  operator std::u16string() const { return std::u16string(View()); }
  const char16_t* data() const { return View().data(); }
  std::size_t size() const { return stored_ ? stored_[0] : 0; }
  bool empty() const { return size() == 0; }
  char16_t operator[](std::size_t i) const { return stored_[1 + i]; }
  const char16_t* begin() const { return data(); }
  const char16_t* end() const { return data() + size(); }

  friend bool operator==(const ItemName& a, const ItemName& b) { return a.View() == b.View(); }
  friend bool operator==(const ItemName& a, std::u16string_view b) { return a.View() == b; }

 private:
  const char16_t* stored_ = nullptr;  // the length (at most 65535 units), then the units
};

// The sectors of the MFT records that hold an NTFS item's data, in append order. The one sector
// of the common one-record file is kept in place; longer lists go to the heap.
class SectorNumbers {
 public:
  using value_type = std::uint64_t;
  using const_iterator = const std::uint64_t*;
  using iterator = const_iterator;

  SectorNumbers() = default;
  SectorNumbers(const SectorNumbers& other) { *this = other; }
  SectorNumbers& operator=(const SectorNumbers& other) {
    if (this != &other) {
      one_ = other.one_;
      more_ = other.more_ ? std::make_unique<std::vector<std::uint64_t>>(*other.more_) : nullptr;
    }
    return *this;
  }
  SectorNumbers(SectorNumbers&&) noexcept = default;
  SectorNumbers& operator=(SectorNumbers&&) noexcept = default;

  const std::uint64_t* begin() const { return more_ ? more_->data() : &one_; }
  const std::uint64_t* end() const {
    return more_ ? more_->data() + more_->size() : &one_ + (one_ != 0 ? 1 : 0);
  }
  std::size_t size() const { return static_cast<std::size_t>(end() - begin()); }
  bool empty() const { return begin() == end(); }
  std::uint64_t front() const { return *begin(); }
  void push_back(std::uint64_t sector) {
    if (!more_ && one_ == 0 && sector != 0) {
      one_ = sector;
      return;
    }
    if (!more_) {
      more_ = std::make_unique<std::vector<std::uint64_t>>();
      if (one_ != 0) more_->push_back(one_);
    }
    more_->push_back(sector);
  }
  void clear() {
    one_ = 0;
    more_.reset();
  }
  operator std::vector<std::uint64_t>() const { return {begin(), end()}; }

  friend bool operator==(const SectorNumbers& a, const SectorNumbers& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SectorNumbers& a, const std::vector<std::uint64_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  std::uint64_t one_ = 0;  // the only sector while more_ is null; 0 for none
  std::unique_ptr<std::vector<std::uint64_t>> more_;
};

// 80 bytes an item, its name in the name store: a scan of millions of files stays small.
struct RecoveredItem {
  std::uint64_t Size = 0;
  std::uint64_t ModifiedTime = 0;  // FILETIME (see volume/file_time.h); 0: unknown
  RecoveredItem* NextSibling = nullptr;
  RecoveredItem* FirstChild = nullptr;
  RecoveredItem* Parent = nullptr;
  SectorNumbers SectorList;     // NTFS: first sectors of the records holding its $DATA
  std::uint32_t Key = 0;        // FAT: first cluster; NTFS: MFT record number
  std::uint32_t ParentKey = 0;  // 0: no parent known (placeholders only)
  ItemName Name;
  std::uint16_t DataAttributeId = 0;
  std::uint16_t CreationDate = 0;  // DOS dates
  std::uint16_t AccessDate = 0;
  std::uint8_t Flags = 0;
  std::uint8_t CheckMark = 0;

  std::uint8_t NameLength() const { return static_cast<std::uint8_t>(Name.size()); }
  bool IsFolder() const { return (Flags & Folder) != 0; }
  bool IsInUse() const { return (Flags & InUse) != 0; }
  ItemCondition Condition() const { return static_cast<ItemCondition>((Flags >> 4) & 0x07); }
  void SetCondition(ItemCondition condition) {
    Flags = static_cast<std::uint8_t>((Flags & 0x0F) | (static_cast<unsigned>(condition) << 4));
  }
};

// Copies what identifies an item (name, key, parent key, flags, dates) from `from` to `to`;
// size, sectors, stream id and links stay. Both belong to one tree (the name is shared).
void CopyItemIdentity(RecoveredItem& to, const RecoveredItem& from);
// Hangs the chain starting at `head` under `folder`, newest first, as AttachItem does.
void AttachItemTo(RecoveredItem* folder, RecoveredItem* head);
// Appends a sector to item->SectorList; a sector of 0 empties the list instead.
void AppendSector(RecoveredItem* item, std::uint64_t sector);

// "#<key>", the name of a placeholder folder.
std::u16string PlaceholderName(std::uint32_t key);

}  // namespace velmora
