// SQLite's connection and prepared statements as owning handles, with the few calls the saved
// scans make.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}

  bool Ok() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_.get(); }

  void Bind(int column, std::int64_t value) { sqlite3_bind_int64(get(), column, value); }
  void Bind(int column, std::string_view text) {
    sqlite3_bind_text(get(), column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  // The bytes must stay until the next Step; empty binds NULL.
  void BindBlob(int column, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
      sqlite3_bind_null(get(), column);
    } else {
      sqlite3_bind_blob(get(), column, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    }
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return sqlite3_step(get()); }
  void Reset() { sqlite3_reset(get()); }

  int Type(int column) const { return sqlite3_column_type(get(), column); }
  std::int64_t Int(int column) const { return sqlite3_column_int64(get(), column); }
  std::span<const std::uint8_t> Blob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(get(), column));
    const int size = sqlite3_column_bytes(get(), column);
    return data ? std::span<const std::uint8_t>(data, static_cast<std::size_t>(size))
                : std::span<const std::uint8_t>();
  }
  std::string Text(int column) const {
    const auto* data = sqlite3_column_text(get(), column);
    const int size = sqlite3_column_bytes(get(), column);
    return data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size))
                : std::string();
  }

 private:
  std::unique_ptr<sqlite3_stmt, SqliteFinalizer> statement_;
};

class SqliteDatabase {
 public:
  // Opens `path` with SQLite's `flags`; Ok() false (with Error()) when it cannot.
  SqliteDatabase(const std::string& path, int flags);
  // An empty in-memory database the caller fills (sqlite3_deserialize).
  SqliteDatabase();

  bool Ok() const { return db_ != nullptr && code_ == SQLITE_OK; }
  sqlite3* get() const { return db_.get(); }
  // The last failure: SQLite's result code and its text.
  int Code() const { return code_; }
  std::string Error() const;

  // Runs `sql` (statements without results); false after a failure.
  bool Execute(const char* sql);
  // A prepared statement over `sql`; not Ok() after a failure.
  SqliteStatement Prepare(const char* sql);
  // The first column of the first row of `sql` as a number; 0 and a failure code when none.
  std::int64_t QueryNumber(const char* sql);
  // Notes a failure of a statement stepped by the caller.
  bool Note(int code);

 private:
  std::unique_ptr<sqlite3, SqliteCloser> db_;
  int code_ = SQLITE_OK;
};

}  // namespace velmora
