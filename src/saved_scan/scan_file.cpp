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

#include "saved_scan/sqlite_database.h"
#include "volume/little_endian.h"

namespace velmora {

namespace {

// Message ids.
constexpr int kCannotSave = 1574;
constexpr int kNotASavedScan = 1575;
constexpr int kNewerFormat = 1576;
constexpr int kDamaged = 1577;
constexpr int kCannotOpen = 1578;

constexpr const char* kSchema =
    "CREATE TABLE scan(name TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
    // Items in depth-first order, the root first: each parent comes before its children and a
    // folder's children follow it in their order.
    "CREATE TABLE item(id INTEGER PRIMARY KEY, parent INTEGER, name BLOB, size INTEGER NOT NULL,"
    " modified INTEGER NOT NULL, key INTEGER NOT NULL, parent_key INTEGER NOT NULL,"
    " stream_id INTEGER NOT NULL, created INTEGER NOT NULL, accessed INTEGER NOT NULL,"
    " flags INTEGER NOT NULL, ticked INTEGER NOT NULL, sectors BLOB);";

// The partition record's fields by their names in the file.
struct PartitionField {
  const char* Name;
  std::uint64_t (*Get)(const PartitionRecord&);
  void (*Set)(PartitionRecord&, std::uint64_t);
  std::uint64_t Max;
};

#define VELMORA_FIELD(member)                                                                 \
  PartitionField {                                                                            \
    "partition." #member, [](const PartitionRecord& p) -> std::uint64_t { return p.member; }, \
        [](PartitionRecord& p, std::uint64_t v) {                                             \
          p.member = static_cast<decltype(p.member)>(v);                                      \
        },                                                                                    \
        std::numeric_limits<decltype(PartitionRecord::member)>::max()                         \
  }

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
std::uint64_t Unstored(std::int64_t value) { return std::bit_cast<std::uint64_t>(value); }

// ---- Writing ----

class ScanWriter {
 public:
  ScanWriter(SqliteDatabase& db, const RecoveredTree& tree) : db_(db), tree_(tree) {}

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
           Number("mode.volume", info.VolumeNumber) &&
           Number("mode.lost_partition", Unstored(info.LostPartition)) &&
           Text("mode.map", info.MapPath) && Number("item_count", itemCount) &&
           Partition(info.Partition);
  }

  bool WriteItems() {
    insert_ = db_.Prepare(
        "INSERT INTO item VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11,"
        " ?12, ?13)");
    if (!insert_.Ok()) return false;
    const RecoveredItem* root = tree_.RootItem;
    if (!root) return true;
    // The ids of the current item's ancestors, by depth.
    std::vector<std::int64_t> ancestors;
    std::int64_t next = 0;
    if (!Item(*root, next++, -1)) return false;
    bool ok = true;
    WalkDepthFirst(root, [&](const RecoveredItem& item, std::size_t depth) {
      ancestors.resize(depth + 1);
      const std::int64_t parent = depth == 0 ? 0 : ancestors[depth - 1];
      ancestors[depth] = next;
      ok = ok && Item(item, next++, parent);
      return ok;
    });
    return ok;
  }

  std::uint64_t CountItems() const {
    std::uint64_t count = tree_.RootItem ? 1 : 0;
    WalkDepthFirst(tree_.RootItem, [&count](const RecoveredItem&, std::size_t) {
      ++count;
      return true;
    });
    return count;
  }

 private:
  // Visits every item below `root` in depth-first order, as WalkTree does; stops when `visit`
  // says false.
  template <class Visit>
  static void WalkDepthFirst(const RecoveredItem* root, Visit&& visit) {
    struct Frame {
      const RecoveredItem* item;
      std::size_t depth;
    };
    std::vector<Frame> stack;
    if (root && root->FirstChild) stack.push_back({root->FirstChild, 0});
    while (!stack.empty()) {
      const Frame top = stack.back();
      stack.pop_back();
      if (top.item->NextSibling) stack.push_back({top.item->NextSibling, top.depth});
      if (!visit(*top.item, top.depth)) return;
      if (top.item->FirstChild) stack.push_back({top.item->FirstChild, top.depth + 1});
    }
  }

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

  bool Item(const RecoveredItem& item, std::int64_t id, std::int64_t parent) {
    insert_.Bind(1, id);
    if (parent < 0) {
      sqlite3_bind_null(insert_.get(), 2);
    } else {
      insert_.Bind(2, parent);
    }
    // Names as UTF-16LE, sectors as 64-bit little-endian numbers.
    name_.resize(item.Name.size() * 2);
    for (std::size_t i = 0; i < item.Name.size(); ++i) {
      PutLe16(name_.data() + 2 * i, item.Name[i]);
    }
    insert_.BindBlob(3, name_);
    insert_.Bind(4, Stored(item.Size));
    insert_.Bind(5, Stored(item.ModifiedTime));
    insert_.Bind(6, static_cast<std::int64_t>(item.Key));
    insert_.Bind(7, static_cast<std::int64_t>(item.ParentKey));
    insert_.Bind(8, static_cast<std::int64_t>(item.DataAttributeId));
    insert_.Bind(9, static_cast<std::int64_t>(item.CreationDate));
    insert_.Bind(10, static_cast<std::int64_t>(item.AccessDate));
    insert_.Bind(11, static_cast<std::int64_t>(item.Flags));
    insert_.Bind(12, item.CheckMark != 0 ? 1 : 0);
    sectors_.resize(item.SectorList.size() * 8);
    std::size_t at = 0;
    for (const std::uint64_t sector : item.SectorList) {
      PutLe64(sectors_.data() + at, sector);
      at += 8;
    }
    insert_.BindBlob(13, sectors_);
    return Finish(insert_);
  }

  bool Finish(SqliteStatement& statement) {
    const int code = statement.Step();
    statement.Reset();
    return db_.Note(code);
  }

  static void PutLe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
  }
  static void PutLe64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }

  SqliteDatabase& db_;
  const RecoveredTree& tree_;
  SqliteStatement property_;
  SqliteStatement insert_;
  std::vector<std::uint8_t> name_;
  std::vector<std::uint8_t> sectors_;
};

// ---- Reading ----

class ScanReader {
 public:
  ScanReader(SqliteDatabase& db, const std::string& name) : db_(db), name_(name) {}

  TableText Read(RecoveredTree& tree, SavedScanInfo& info) {
    // A file that is no SQLite database fails at its first query.
    const std::int64_t application = db_.QueryNumber("PRAGMA application_id");
    if (!db_.Ok()) return Failure();
    if (application != kSavedScanApplicationId) return TableText(kNotASavedScan, {name_});
    const std::int64_t format = db_.QueryNumber("PRAGMA user_version");
    if (!db_.Ok()) return Failure();
    if (format > kSavedScanFormat) {
      return TableText(kNewerFormat, {name_, std::to_string(format)});
    }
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
    const int code = db_.Code() & 0xFF;
    if (code == SQLITE_NOTADB) return TableText(kNotASavedScan, {name_});
    return Damaged(db_.Error());
  }
  TableText Damaged(const std::string& detail) {
    return TableText(kDamaged, {name_}) + "\n" + detail;
  }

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
    if (!db_.Note(code)) return Failure();

    SourceIdentity& source = info.Source;
    std::string firstSectors, bootSector;
    std::uint64_t deletedOnly = 0, volume = 0, lost = 0, fileSystem = 0;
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
        GetText("mode.map", info.MapPath) && GetNumber("item_count", info.ItemCount);
    if (!present) return Damaged(missing_);
    if (!ParseDigestHex(firstSectors, source.FirstSectors) ||
        !ParseDigestHex(bootSector, source.BootSector)) {
      return Damaged("a digest of the source is not 64 hex digits");
    }
    source.FileSystem = static_cast<std::uint8_t>(fileSystem);
    info.DeletedOnly = deletedOnly != 0;
    info.VolumeNumber = static_cast<std::uint32_t>(volume);
    info.LostPartition = std::bit_cast<std::int64_t>(lost);
    if (info.LostPartition < -1) return Damaged("the lost-partition number is negative");
    for (const PartitionField& field : kPartitionFields) {
      std::uint64_t value = 0;
      if (!GetNumber(field.Name, value, field.Max)) return Damaged(missing_);
      field.Set(info.Partition, value);
    }
    return {};
  }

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
    if (found == numbers_.end() || Unstored(found->second) > max) {
      missing_ = std::string("no valid number ") + key;
      return false;
    }
    value = Unstored(found->second);
    return true;
  }

  TableText ReadItems(RecoveredTree& tree, std::uint64_t expected) {
    tree.FreeWholeTree();
    SqliteStatement rows = db_.Prepare(
        "SELECT id, parent, name, size, modified, key, parent_key, stream_id, created, accessed,"
        " flags, ticked, sectors FROM item ORDER BY id");
    if (!rows.Ok()) return Failure();
    // The current item's ancestors and, for each, its last child so far: in depth-first order
    // every item's parent is one of them, which also rules out loops and missing parents.
    struct Open {
      std::int64_t id;
      RecoveredItem* item;
      RecoveredItem* lastChild;
    };
    std::vector<Open> path;
    std::u16string name;
    std::int64_t next = 0;
    int code;
    while ((code = rows.Step()) == SQLITE_ROW) {
      const std::string row = "item " + std::to_string(next);
      if (rows.Type(0) != SQLITE_INTEGER || rows.Int(0) != next) {
        return Damaged(row + " is missing or out of order");
      }
      if (static_cast<std::uint64_t>(next) >= expected) {
        return Damaged("more items than the " + std::to_string(expected) + " recorded");
      }
      const bool isRoot = next == 0;
      if (isRoot != (rows.Type(1) == SQLITE_NULL)) {
        return Damaged(row + (isRoot ? " (the root) has a parent" : " has no parent"));
      }
      if (!isRoot) {
        const std::int64_t parent = rows.Type(1) == SQLITE_INTEGER ? rows.Int(1) : -1;
        while (!path.empty() && path.back().id != parent) path.pop_back();
        if (path.empty()) return Damaged(row + " names a parent that does not come before it");
      }
      for (int column = 3; column <= 11; ++column) {
        if (rows.Type(column) != SQLITE_INTEGER) {
          return Damaged(row + " holds a value that is not a number");
        }
      }
      const auto inRange = [&rows](int column, std::int64_t max) {
        return rows.Int(column) >= 0 && rows.Int(column) <= max;
      };
      if (!inRange(5, 0xFFFFFFFF) || !inRange(6, 0xFFFFFFFF) || !inRange(7, 0xFFFF) ||
          !inRange(8, 0xFFFF) || !inRange(9, 0xFFFF) || !inRange(10, 0xFF) || !inRange(11, 1) ||
          ((rows.Int(10) >> 4) & 0x07) > static_cast<int>(ItemCondition::Live) ||
          (rows.Int(10) & 0x80) != 0) {
        return Damaged(row + " holds a number out of its range");
      }
      const std::span<const std::uint8_t> nameBytes = rows.Blob(2);
      const std::span<const std::uint8_t> sectorBytes = rows.Blob(12);
      if ((rows.Type(2) != SQLITE_NULL && rows.Type(2) != SQLITE_BLOB) ||
          nameBytes.size() % 2 != 0 || nameBytes.size() / 2 > kMaxSavedNameUnits) {
        return Damaged(row + " has a name that is too long or not UTF-16");
      }
      if ((rows.Type(12) != SQLITE_NULL && rows.Type(12) != SQLITE_BLOB) ||
          sectorBytes.size() % 8 != 0 || sectorBytes.size() / 8 > kMaxSavedSectors) {
        return Damaged(row + " has a sector list that is not whole numbers or too long");
      }

      RecoveredItem* item = tree.NewItem();
      name.resize(nameBytes.size() / 2);
      for (std::size_t i = 0; i < name.size(); ++i) {
        name[i] = static_cast<char16_t>(nameBytes[2 * i] | nameBytes[2 * i + 1] << 8);
      }
      tree.SetName(*item, name);
      item->Size = Unstored(rows.Int(3));
      item->ModifiedTime = Unstored(rows.Int(4));
      item->Key = static_cast<std::uint32_t>(rows.Int(5));
      item->ParentKey = static_cast<std::uint32_t>(rows.Int(6));
      item->DataAttributeId = static_cast<std::uint16_t>(rows.Int(7));
      item->CreationDate = static_cast<std::uint16_t>(rows.Int(8));
      item->AccessDate = static_cast<std::uint16_t>(rows.Int(9));
      item->Flags = static_cast<std::uint8_t>(rows.Int(10));
      item->CheckMark = static_cast<std::uint8_t>(rows.Int(11));
      // Kept as the scan left it: a list that starts with sector 0 (exFAT's lengths) included.
      for (std::size_t at = 0; at < sectorBytes.size(); at += 8) {
        item->SectorList.push_back(ReadLe64(sectorBytes.subspan(at, 8)));
      }
      if (isRoot) {
        tree.RootItem = item;
      } else {
        Open& parent = path.back();
        item->Parent = parent.item;
        if (parent.lastChild) {
          parent.lastChild->NextSibling = item;
        } else {
          parent.item->FirstChild = item;
        }
        parent.lastChild = item;
      }
      path.push_back({next, item, nullptr});
      ++next;
    }
    if (!db_.Note(code)) return Failure();
    if (static_cast<std::uint64_t>(next) != expected) {
      return Damaged(std::to_string(next) + " items of the " + std::to_string(expected) +
                     " recorded");
    }
    return {};
  }

  static std::uint64_t ReadLe64(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[static_cast<std::size_t>(i)];
    return value;
  }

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
  std::remove(partial.c_str());
  TableText failure;
  {
    SqliteDatabase db(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const auto fail = [&] { failure = TableText(kCannotSave, {path}) + "\n" + db.Error(); };
    if (!db.Ok()) {
      fail();
    } else {
      ScanWriter writer(db, tree);
      // One transaction without a journal: the file is new, and a failure discards it whole.
      const std::string pragmas =
          "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
          "PRAGMA page_size=65536; PRAGMA application_id=" +
          std::to_string(kSavedScanApplicationId) +
          "; PRAGMA user_version=" + std::to_string(kSavedScanFormat) + ";";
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
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
      failure = TableText(kCannotSave, {path}) + "\n" + std::strerror(errno);
    }
  }
  if (!failure.empty()) std::remove(partial.c_str());
  return failure;
}

TableText ReadSavedScan(const std::string& path, RecoveredTree& tree, SavedScanInfo& info) {
  tree.FreeWholeTree();
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return TableText(kCannotOpen, {path}) + "\n" + std::strerror(errno);
  }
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
  if (!copy) return TableText(kCannotOpen, {name}) + "\n" + std::strerror(ENOMEM);
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  const int code =
      sqlite3_deserialize(db.get(), "main", copy, bytes.size(), bytes.size(),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (code != SQLITE_OK) return TableText(kCannotOpen, {name}) + "\n" + sqlite3_errstr(code);
  db.Execute("PRAGMA query_only=ON; PRAGMA cell_size_check=ON");
  return ScanReader(db, name).Read(tree, info);
}

}  // namespace velmora
