/*
 * Saves a scan's settings and item tree in an SQLite database and rebuilds them from a file or
 * from bytes in memory. ScanWriter stores the settings as named values, then walks the tree depth
 * first and packs the items into blob rows. ScanReader checks the kind and format of the database,
 * then the settings, then the items, whose number the settings announce. Both sides number the
 * items by their place in the walk, the root being 0, and link parents by that number. The result
 * is an empty TableText on success, otherwise the message for the user.
 */
#include "saved_scan/scan_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "saved_scan/item_record.h"
#include "saved_scan/sqlite_database.h"
#include "volume/little_endian.h"
#include "volume/tree_walk.h"

namespace velmora {

namespace {

// Message ids.
constexpr int kCannotSave = 1574;
constexpr int kNotASavedScan = 1575;
constexpr int kNewerFormat = 1576;
constexpr int kDamaged = 1577;
constexpr int kCannotOpen = 1578;

// `value` has no declared type, so SQLite keeps numbers as numbers and texts as texts; ReadInfo
// sorts the rows by that type.
constexpr const char* kSchema =
    "CREATE TABLE scan(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
    // Items in depth-first order, the root first, so that each parent comes before its children
    // and a folder's children follow it in their order; packed as item_record.h lays them out,
    // up to kBlockItems to a row.
    "CREATE TABLE item_block(id INTEGER PRIMARY KEY, first_item INTEGER NOT NULL,"
    " item_count INTEGER NOT NULL, items BLOB NOT NULL);";

// Also the reader's upper limit for a row: with a smaller number here, files already saved with
// fuller rows would be refused as damaged.
constexpr std::uint64_t kBlockItems = 4096;

// The partition record's fields by their names in the file.
struct PartitionField {
  // Both the row's name when saving and the key looked up when loading.
  const char* Name;
  std::uint64_t (*Get)(const PartitionRecord&);
  void (*Set)(PartitionRecord&, std::uint64_t);
  // The largest value the member can hold; it is checked before Set narrows the number, so nothing
  // is cut off silently.
  std::uint64_t Max;
};

// The member's name becomes part of the key in the file, so renaming a member of PartitionRecord
// changes the format. The lambdas capture nothing, which lets them convert to the plain function
// pointers of PartitionField.
#define VELMORA_FIELD(member)                                                                 \
  PartitionField {                                                                            \
    "partition." #member, [](const PartitionRecord& p) -> std::uint64_t { return p.member; }, \
        [](PartitionRecord& p, std::uint64_t v) {                                             \
          p.member = static_cast<decltype(p.member)>(v);                                      \
        },                                                                                    \
        std::numeric_limits<decltype(PartitionRecord::member)>::max()                         \
  }

// The order is free, since the values are found by name. Each field listed must be present when a
// scan is read, so a field added here makes files saved without it count as damaged.
const PartitionField kPartitionFields[] = {
    VELMORA_FIELD(BackupBootSector), VELMORA_FIELD(StartSector),
    VELMORA_FIELD(TotalSectors),     VELMORA_FIELD(SerialNumber),
    VELMORA_FIELD(FatStartSector),   VELMORA_FIELD(MftCluster),
    VELMORA_FIELD(Fat2StartSector),  VELMORA_FIELD(MftMirrorCluster),
    VELMORA_FIELD(RootDirSector),    VELMORA_FIELD(RootDirSectors),
    VELMORA_FIELD(FatSectors),       VELMORA_FIELD(MftRecordSectors),
    VELMORA_FIELD(FatEntryCount),    VELMORA_FIELD(RootCluster),
    VELMORA_FIELD(FatKind),          VELMORA_FIELD(SectorsPerCluster),
    VELMORA_FIELD(FileSystem),       VELMORA_FIELD(ActiveFat),
};

#undef VELMORA_FIELD

// SQLite keeps signed 64-bit numbers; unsigned ones go in with the same bits.
std::int64_t Stored(std::uint64_t value) { return std::bit_cast<std::int64_t>(value); }
// The way back: a stored -1 becomes 18446744073709551615, and values below 2^63 are the same in
// both forms.
std::uint64_t Unstored(std::int64_t value) { return std::bit_cast<std::uint64_t>(value); }

// ---- Writing ----

class ScanWriter {
 public:
  ScanWriter(SqliteDatabase& db, const RecoveredTree& tree) : db_(db), tree_(tree) {}

  // Writes one row per setting through a single prepared statement and stops at the first that
  // fails. ReadInfo looks these names up again, so the two lists must agree.
  bool WriteInfo(const SavedScanInfo& info, std::uint64_t itemCount) {
    property_ = db_.Prepare("INSERT INTO scan(name, value) VALUES(?1, ?2)");
    if (!property_.Ok()) return false;
    const SourceIdentity& source = info.Source;
    return Text("program_version", info.ProgramVersion) && Text("source.path", source.Path) &&
           Number("source.size", source.Size) && Number("source.file_system", source.FileSystem) &&
           Number("source.serial_number", source.SerialNumber) &&
           Text("source.first_sectors_sha256", DigestHex(source.FirstSectors)) &&
           Text("source.boot_sector_sha256", DigestHex(source.BootSector)) &&
           Text("display_path", info.DisplayPath) &&
           Number("mode.deleted_only", info.DeletedOnly ? 1 : 0) &&
           Number("mode.carve", info.Carved ? 1 : 0) && Number("mode.volume", info.VolumeNumber) &&
           Number("mode.lost_partition", Unstored(info.LostPartition)) &&
           Text("mode.map", info.MapPath) && Number("item_count", itemCount) &&
           Partition(info.Partition);
  }

  // Writes the root, then what WalkTree visits, in rows of at most kBlockItems items. A tree
  // without a root writes no rows and succeeds, which fits the count of 0 from CountItems.
  bool WriteItems() {
    insert_ = db_.Prepare("INSERT INTO item_block VALUES(?1, ?2, ?3, ?4)");
    if (!insert_.Ok()) return false;
    const RecoveredItem* root = tree_.RootItem;
    if (!root) return true;
    // The numbers of the current item's ancestors, by depth.
    std::vector<std::uint32_t> ancestors;
    std::uint32_t next = 0;
    // The root is written before the walk, whose level 0 stands for the root's children; it takes
    // number 0 and is counted in the first block.
    Item(*root, kRootParent);
    ++next;
    bool ok = true;
    WalkTree(root, [&](const RecoveredItem* item, int level) {
      if (!ok) return false;  // a write failed: nothing more is written
      const auto depth = static_cast<std::size_t>(level);
      // Drops the numbers left over from a deeper branch. With the root 0, its child 1 and that
      // one's child 2, the next child of the root is item 3 at level 0: the list shrinks to {3}
      // and the parent is 0.
      ancestors.resize(depth + 1);
      ancestors[depth] = next;
      Item(*item, depth == 0 ? 0 : ancestors[depth - 1]);
      ++next;
      if (blockItems_ == kBlockItems) ok = FlushBlock();
      return ok;
    });
    // Writes the last block, which is seldom full: 5000 items make one row of 4096 and one of 904.
    return ok && FlushBlock();
  }

  // Needs a walk of its own, because the count is stored with the settings before the items are
  // written. It must count just what WriteItems writes, or the reader will reject the file.
  std::uint64_t CountItems() const {
    std::uint64_t count = tree_.RootItem ? 1 : 0;
    WalkTree(tree_.RootItem, [&count](const RecoveredItem*, int) {
      ++count;
      return true;
    });
    return count;
  }

 private:
  bool Text(const char* name, const std::string& value) {
    property_.Bind(1, std::string_view(name));
    property_.Bind(2, std::string_view(value));
    return Finish(property_);
  }
  bool Number(const char* name, std::uint64_t value) {
    property_.Bind(1, std::string_view(name));
    property_.Bind(2, Stored(value));
    return Finish(property_);
  }
  bool Partition(const PartitionRecord& partition) {
    for (const PartitionField& field : kPartitionFields) {
      if (!Number(field.Name, field.Get(partition))) return false;
    }
    return true;
  }

  // Packs one item onto the end of block_. name_ and sectors_ are buffers reused from item to
  // item, and the record's spans point into them until AppendItemRecord has copied their bytes.
  void Item(const RecoveredItem& item, std::uint32_t parent) {
    ItemRecord record;
    record.Parent = parent;
    record.Size = item.Size;
    record.ModifiedTime = item.ModifiedTime;
    record.Key = item.Key;
    record.ParentKey = item.ParentKey;
    record.DataAttributeId = item.DataAttributeId;
    record.CreationDate = item.CreationDate;
    record.AccessDate = item.AccessDate;
    record.Flags = item.Flags;
    // Any mark other than 0 is stored as 1, as the reader accepts no higher value.
    record.Ticked = item.CheckMark != 0 ? 1 : 0;
    name_.resize(item.Name.size() * 2);
    for (std::size_t i = 0; i < item.Name.size(); ++i) {
      name_[2 * i] = static_cast<std::uint8_t>(item.Name[i]);
      name_[2 * i + 1] = static_cast<std::uint8_t>(item.Name[i] >> 8);
    }
    sectors_.resize(item.SectorList.size() * 8);
    std::size_t at = 0;
    for (const std::uint64_t sector : item.SectorList) {
      for (int i = 0; i < 8; ++i) sectors_[at++] = static_cast<std::uint8_t>(sector >> (8 * i));
    }
    // The spans are taken after both buffers have their final size, since a resize may move the
    // bytes.
    record.Name = name_;
    record.Sectors = sectors_;
    AppendItemRecord(block_, record);
    ++blockItems_;
  }

  // Writes the packed items as one row and starts the next block; with nothing waiting it does
  // nothing, so a row never holds 0 items, which the reader would refuse.
  bool FlushBlock() {
    if (blockItems_ == 0) return true;
    insert_.Bind(1, static_cast<std::int64_t>(blocks_++));
    // The number of the block's first item, so written_ is raised only afterwards: the second full
    // block has 4096 here.
    insert_.Bind(2, static_cast<std::int64_t>(written_));
    insert_.Bind(3, static_cast<std::int64_t>(blockItems_));
    insert_.BindBlob(4, block_);
    written_ += blockItems_;
    blockItems_ = 0;
    const bool ok = Finish(insert_);
    // Cleared after the statement has run, because the row's bytes are bound from this buffer.
    block_.clear();
    return ok;
  }

  // Runs a bound statement and resets it for the next row. The code is taken before the reset, so
  // that Note judges the step itself.
  bool Finish(SqliteStatement& statement) {
    const int code = statement.Step();
    statement.Reset();
    return db_.Note(code);
  }

  SqliteDatabase& db_;
  const RecoveredTree& tree_;
  SqliteStatement property_;
  SqliteStatement insert_;
  std::vector<std::uint8_t> name_;
  std::vector<std::uint8_t> sectors_;
  std::vector<std::uint8_t> block_;
  std::uint64_t blockItems_ = 0;
  std::uint64_t blocks_ = 0;
  std::uint64_t written_ = 0;
};

// ---- Reading ----

class ScanReader {
 public:
  ScanReader(SqliteDatabase& db, const std::string& name) : db_(db), name_(name) {}

  // The tree ends up either complete or empty, but `info` may be partly filled when an error is
  // returned.
  TableText Read(RecoveredTree& tree, SavedScanInfo& info) {
    // A file that is no SQLite database fails at its first query.
    const std::int64_t application = db_.QueryNumber("PRAGMA application_id");
    if (!db_.Ok()) return Failure();
    // Another program's database opens without an error, and this number tells it apart from a
    // saved scan.
    if (application != kSavedScanApplicationId) return TableText(kNotASavedScan, {name_});
    const std::int64_t format = db_.QueryNumber("PRAGMA user_version");
    if (!db_.Ok()) return Failure();
    if (format > kSavedScanFormat) {
      return TableText(kNewerFormat, {name_, std::to_string(format)});
    }
    // SQLite gives 0 for a database whose version was never set.
    if (format < 1) return Damaged("no format version");
    if (TableText why = ReadInfo(info); !why.empty()) return why;
    if (TableText why = ReadItems(tree, info.ItemCount); !why.empty()) {
      tree.FreeWholeTree();
      return why;
    }
    return {};
  }

 private:
  TableText Failure() {
    // Extended result codes carry the primary code in their low byte, and that is what
    // SQLITE_NOTADB is compared with.
    const int code = db_.Code() & 0xFF;
    if (code == SQLITE_NOTADB) return TableText(kNotASavedScan, {name_});
    return Damaged(db_.Error());
  }
  TableText Damaged(const std::string& detail) {
    return TableText(kDamaged, {name_}) + "\n" + detail;
  }

  // Collects all rows into two maps by type, then takes the settings out by name. The order of
  // rows therefore does not matter, and names that are not asked for are ignored.
  TableText ReadInfo(SavedScanInfo& info) {
    SqliteStatement rows = db_.Prepare("SELECT name, value FROM scan");
    if (!rows.Ok()) return Failure();
    int code;
    while ((code = rows.Step()) == SQLITE_ROW) {
      std::string key = rows.Text(0);
      if (rows.Type(1) == SQLITE_INTEGER) {
        numbers_[key] = rows.Int(1);
      } else if (rows.Type(1) == SQLITE_TEXT) {
        texts_[key] = rows.Text(1);
      } else {
        return Damaged("the value of " + key + " is neither a number nor a text");
      }
    }
    // The loop ends at the last row and at an error alike; the code of the last step tells which.
    if (!db_.Note(code)) return Failure();

    SourceIdentity& source = info.Source;
    std::string firstSectors, bootSector;
    std::uint64_t deletedOnly = 0, volume = 0, lost = 0, fileSystem = 0;
    // The chain stops at the first setting that fails, so missing_ describes that one. The limits
    // given here are what make the narrowing casts further down exact.
    const bool present =
        GetText("program_version", info.ProgramVersion) && GetText("source.path", source.Path) &&
        GetNumber("source.size", source.Size) &&
        GetNumber("source.file_system", fileSystem, 0xFF) &&
        GetNumber("source.serial_number", source.SerialNumber) &&
        GetText("source.first_sectors_sha256", firstSectors) &&
        GetText("source.boot_sector_sha256", bootSector) &&
        GetText("display_path", info.DisplayPath) &&
        GetNumber("mode.deleted_only", deletedOnly, 1) &&
        GetNumber("mode.volume", volume, 0xFFFFFFFF) && GetNumber("mode.lost_partition", lost) &&
        GetText("mode.map", info.MapPath) &&
        GetNumber("item_count", info.ItemCount, kRootParent - 1);
    if (!present) return Damaged(missing_);
    if (!ParseDigestHex(firstSectors, source.FirstSectors) ||
        !ParseDigestHex(bootSector, source.BootSector)) {
      return Damaged("a digest of the source is not 64 hex digits");
    }
    // Written since carving came; a file without it searched no free space.
    std::uint64_t carved = 0;
    if (numbers_.contains("mode.carve") && !GetNumber("mode.carve", carved, 1)) {
      return Damaged(missing_);
    }
    info.Carved = carved != 0;
    source.FileSystem = static_cast<std::uint8_t>(fileSystem);
    info.DeletedOnly = deletedOnly != 0;
    info.VolumeNumber = static_cast<std::uint32_t>(volume);
    // The number was read without a limit because -1 is allowed: it arrives as
    // 18446744073709551615 and becomes -1 again here.
    info.LostPartition = std::bit_cast<std::int64_t>(lost);
    if (info.LostPartition < -1) return Damaged("the lost-partition number is negative");
    for (const PartitionField& field : kPartitionFields) {
      std::uint64_t value = 0;
      if (!GetNumber(field.Name, value, field.Max)) return Damaged(missing_);
      field.Set(info.Partition, value);
    }
    return {};
  }

  // Finds only values stored as text; a number under the same name counts as missing.
  bool GetText(const char* key, std::string& value) {
    const auto found = texts_.find(key);
    if (found == texts_.end()) {
      missing_ = std::string("no text ") + key;
      return false;
    }
    value = found->second;
    return true;
  }
  bool GetNumber(const char* key, std::uint64_t& value,
                 std::uint64_t max = std::numeric_limits<std::uint64_t>::max()) {
    const auto found = numbers_.find(key);
    // A negative number turns into a very large unsigned one, so any smaller limit refuses it: -1
    // fails against 0xFF.
    if (found == numbers_.end() || Unstored(found->second) > max) {
      missing_ = std::string("no valid number ") + key;
      return false;
    }
    value = Unstored(found->second);
    return true;
  }

  // Reads the blocks in order and rebuilds the tree item by item. next_ runs on across blocks, so
  // it is both the number of the next item and the count so far.
  TableText ReadItems(RecoveredTree& tree, std::uint64_t expected) {
    tree.FreeWholeTree();
    SqliteStatement rows =
        db_.Prepare("SELECT id, first_item, item_count, items FROM item_block ORDER BY id");
    if (!rows.Ok()) return Failure();
    path_.clear();
    next_ = 0;
    std::int64_t block = 0;
    int code;
    while ((code = rows.Step()) == SQLITE_ROW) {
      const std::string where = "block " + std::to_string(block);
      for (int column = 0; column < 3; ++column) {
        if (rows.Type(column) != SQLITE_INTEGER) return Damaged(where + " is not numbered");
      }
      // Ids run from 0 without gaps, and each block must begin where the one before ended. A lost
      // row shows at the row after it, a lost last row in the total at the end.
      if (rows.Int(0) != block || rows.Int(1) != static_cast<std::int64_t>(next_)) {
        return Damaged(where + " is missing or out of order");
      }
      const std::int64_t count = rows.Int(2);
      if (count < 1 || static_cast<std::uint64_t>(count) > kBlockItems) {
        return Damaged(where + " holds " + std::to_string(count) + " items");
      }
      // Checked before the block's items are built. `expected` is below kRootParent, so the item
      // numbers fit 32 bits and none can be mistaken for the root's mark.
      if (next_ + static_cast<std::uint64_t>(count) > expected) {
        return Damaged("more items than the " + std::to_string(expected) + " recorded");
      }
      if (rows.Type(3) != SQLITE_BLOB) return Damaged(where + " holds no items");
      const std::span<const std::uint8_t> bytes = rows.Blob(3);
      std::size_t at = 0;
      for (std::int64_t k = 0; k < count; ++k) {
        if (TableText why = AddItem(tree, bytes, at); !why.empty()) return why;
      }
      // The items must use up the blob exactly; bytes left over mean that the count or a length is
      // wrong.
      if (at != bytes.size()) return Damaged(where + " holds more than its items");
      ++block;
    }
    if (!db_.Note(code)) return Failure();
    // Reached with too few items only, as too many were refused above. With 0 expected and no rows
    // the tree stays empty, and that is a valid scan.
    if (next_ != expected) {
      return Damaged(std::to_string(next_) + " items of the " + std::to_string(expected) +
                     " recorded");
    }
    return {};
  }

  // Reads the next item at `at` in `bytes` and hangs it under its parent.
  TableText AddItem(RecoveredTree& tree, std::span<const std::uint8_t> bytes, std::size_t& at) {
    // Every check comes before NewItem, so a refused record adds nothing to the tree.
    const std::optional<ItemRecord> record = ReadItemRecord(bytes, at);
    const auto damaged = [this](const char* what) {
      return Damaged("item " + std::to_string(next_) + what);
    };
    if (!record) return damaged(" is cut short");
    const bool isRoot = next_ == 0;
    // Holds both ways: the first item must carry the root's mark, and a later one must not.
    if (isRoot != (record->Parent == kRootParent)) {
      return damaged(isRoot ? " (the root) has a parent" : " has no parent");
    }
    // In depth-first order every item's parent is one of the previous item's ancestors or that
    // item itself: this also rules out loops and parents that are missing.
    if (!isRoot) {
      while (!path_.empty() && path_.back().number != record->Parent) path_.pop_back();
      // What is left ends with the parent. If the path holds 0, 1, 2 and the item names 0, then 2
      // and 1 are dropped and can take no more children; an item naming 1 later empties the path
      // and is refused here.
      if (path_.empty()) return damaged(" names a parent that does not come before it");
    }
    // Every value of the condition's three bits is one.
    const int condition = (record->Flags >> 4) & 0x07;
    if (record->Ticked > 1 || (record->Flags & 0x80) != 0) {
      return damaged(" holds a number out of its range");
    }
    if (record->Name.size() / 2 > kMaxSavedNameUnits)
      return damaged(" has a name that is too long");
    if (record->Sectors.size() / 8 > kMaxSavedSectors) {
      return damaged(" has a sector list that is too long");
    }
    // A carved file is the run from its start sector, or its parts after it as pairs of sector
    // and length; sectors are kept plus one, so never 0.
    if (condition == static_cast<int>(ItemCondition::Carved)) {
      const std::size_t count = record->Sectors.size() / 8;
      // The count is tested before the first sector is read: an odd count is at least 1, so there
      // are eight bytes to read.
      bool whole = (record->Flags & Folder) == 0 && count % 2 == 1 && le64(record->Sectors, 0) != 0;
      // Looks at the sector of each pair and not at its length: with five numbers, those at 1 and
      // 3.
      for (std::size_t i = 1; whole && i < count; i += 2) whole = le64(record->Sectors, i * 8) != 0;
      if (!whole) return damaged(" is a carved file without its start sector");
    }

    RecoveredItem* item = tree.NewItem();
    name_units_.resize(record->Name.size() / 2);
    for (std::size_t i = 0; i < name_units_.size(); ++i) {
      name_units_[i] = static_cast<char16_t>(record->Name[2 * i] | record->Name[2 * i + 1] << 8);
    }
    tree.SetName(*item, name_units_);
    item->Size = record->Size;
    item->ModifiedTime = record->ModifiedTime;
    item->Key = record->Key;
    item->ParentKey = record->ParentKey;
    item->DataAttributeId = record->DataAttributeId;
    item->CreationDate = record->CreationDate;
    item->AccessDate = record->AccessDate;
    item->Flags = record->Flags;
    item->CheckMark = record->Ticked;
    // Kept as the scan left it: a list that starts with sector 0 (exFAT's lengths) included.
    for (std::size_t s = 0; s < record->Sectors.size(); s += 8) {
      item->SectorList.push_back(le64(record->Sectors, s));
    }
    if (isRoot) {
      tree.RootItem = item;
    } else {
      // This reference is used up before the push_back below, which may move the path's entries.
      Open& parent = path_.back();
      item->Parent = parent.item;
      // Remembering the last child appends in the saved order without walking the siblings.
      if (parent.lastChild) {
        parent.lastChild->NextSibling = item;
      } else {
        parent.item->FirstChild = item;
      }
      parent.lastChild = item;
    }
    // The item goes on the path even if it is a file; the next record decides whether it stays
    // there as a parent.
    path_.push_back({static_cast<std::uint32_t>(next_), item, nullptr});
    ++next_;
    return {};
  }

  // The current item's ancestors and, for each, its last child so far.
  struct Open {
    std::uint32_t number;
    RecoveredItem* item;
    RecoveredItem* lastChild;
  };
  std::vector<Open> path_;
  std::uint64_t next_ = 0;
  std::u16string name_units_;

  SqliteDatabase& db_;
  std::string name_;
  std::map<std::string, std::int64_t> numbers_;
  std::map<std::string, std::string> texts_;
  std::string missing_;
};

}  // namespace

TableText WriteSavedScan(const std::string& path, const RecoveredTree& tree,
                         const SavedScanInfo& info) {
  // Written beside the target and put in its place when complete: a failed save never leaves a
  // half file under the name, nor destroys the scan saved there before.
  const std::string partial = path + ".partial";
  // Clears what an interrupted save may have left, since creating the tables would fail in a
  // database that already has them.
  std::remove(partial.c_str());
  TableText failure;
  {
    // Lives in a block of its own, so the connection is gone before the file is synced and
    // renamed.
    SqliteDatabase db(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const auto fail = [&] { failure = TableText(kCannotSave, {path}) + "\n" + db.Error(); };
    if (!db.Ok()) {
      fail();
    } else {
      // Declared after the connection, so its statements are destroyed before the connection is.
      ScanWriter writer(db, tree);
      // One transaction without a journal: the file is new, and a failure discards it whole.
      const std::string pragmas =
          "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
          "PRAGMA page_size=65536; PRAGMA application_id=" +
          std::to_string(kSavedScanApplicationId) +
          "; PRAGMA user_version=" + std::to_string(kSavedScanFormat) + ";";
      // The order matters: SQLite fixes the page size when it first writes the database, and the
      // journal mode cannot be changed inside a transaction. The items are counted before the
      // settings are written.
      const bool ok = db.Execute(pragmas.c_str()) && db.Execute("BEGIN") && db.Execute(kSchema) &&
                      writer.WriteInfo(info, writer.CountItems()) && writer.WriteItems() &&
                      db.Execute("COMMIT");
      if (!ok) fail();
    }
  }
  if (failure.empty()) {
    // The file's bytes reach the disk before its name does.
    if (const int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    // Both names are in the same directory, so the rename replaces an older scan in one step.
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
      failure = TableText(kCannotSave, {path}) + "\n" + std::strerror(errno);
    }
  }
  if (!failure.empty()) std::remove(partial.c_str());
  return failure;
}

TableText ReadSavedScan(const std::string& path, RecoveredTree& tree, SavedScanInfo& info) {
  // Done first, so that each early return leaves an empty tree and not the previous scan.
  tree.FreeWholeTree();
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return TableText(kCannotOpen, {path}) + "\n" + std::strerror(errno);
  }
  // Turns away folders, devices and pipes before SQLite opens them; stat follows links, so a link
  // to a regular file passes.
  if (!S_ISREG(status.st_mode)) return TableText(kNotASavedScan, {path});
  SqliteDatabase db(path, SQLITE_OPEN_READONLY);
  if (!db.Ok()) return TableText(kCannotOpen, {path}) + "\n" + db.Error();
  // Read as it is: nothing of a damaged file is rolled back or written.
  db.Execute("PRAGMA query_only=ON; PRAGMA cell_size_check=ON");
  return ScanReader(db, path).Read(tree, info);
}

TableText ReadSavedScanBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                             RecoveredTree& tree, SavedScanInfo& info) {
  tree.FreeWholeTree();
  SqliteDatabase db;
  if (!db.Ok()) return TableText(kCannotOpen, {name}) + "\n" + db.Error();
  // SQLite reads the copy in place; it is freed with the connection.
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
  // At least one byte is asked for, because sqlite3_malloc64 gives null for 0 and empty input
  // would look like a lack of memory.
  if (!copy) return TableText(kCannotOpen, {name}) + "\n" + std::strerror(ENOMEM);
  // An empty span may have a null pointer, which memcpy must not be given even for 0 bytes.
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  // SQLite takes over the buffer here and, with FREEONCLOSE, frees it even when the call fails;
  // freeing it on the error path would do so twice.
  const int code =
      sqlite3_deserialize(db.get(), "main", copy, bytes.size(), bytes.size(),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (code != SQLITE_OK) return TableText(kCannotOpen, {name}) + "\n" + sqlite3_errstr(code);
  // The same settings as for a file: no statement may change the data, and SQLite checks the cell
  // sizes of each page as it loads it.
  db.Execute("PRAGMA query_only=ON; PRAGMA cell_size_check=ON");
  return ScanReader(db, name).Read(tree, info);
}

}  // namespace velmora
