/*
 * Funnels the results of SQLite calls into one remembered code, so a caller can run several steps
 * and ask afterwards what failed. Opening sets the code, and later failures replace it through
 * Note.
 */
#include "saved_scan/sqlite_database.h"

namespace velmora {

SqliteDatabase::SqliteDatabase(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  code_ = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  db_.reset(db);  // closed also when opening failed
}

SqliteDatabase::SqliteDatabase() : SqliteDatabase(":memory:", SQLITE_OPEN_READWRITE) {}

std::string SqliteDatabase::Error() const {
  // The connection's own message is more specific, but it is gone once a later call succeeds or
  // when no handle exists; the remembered code then supplies the text.
  if (db_ && sqlite3_errcode(db_.get()) != SQLITE_OK) return sqlite3_errmsg(db_.get());
  return sqlite3_errstr(code_);
}

bool SqliteDatabase::Note(int code) {
  // Success leaves code_ alone, so an earlier failure keeps Ok() false.
  if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW) return true;
  code_ = code;
  return false;
}

bool SqliteDatabase::Execute(const char* sql) {
  return Note(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr));
}

SqliteStatement SqliteDatabase::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  const int code = sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr);
  if (!Note(code)) {
    sqlite3_finalize(statement);
    return {};
  }
  return SqliteStatement(statement);
}

std::int64_t SqliteDatabase::QueryNumber(const char* sql) {
  SqliteStatement statement = Prepare(sql);
  if (!statement.Ok()) return 0;
  const int code = statement.Step();
  if (code != SQLITE_ROW) {
    // A query without rows is recorded as a failure, which tells its 0 from a stored 0.
    Note(code == SQLITE_DONE ? SQLITE_NOTFOUND : code);
    return 0;
  }
  return statement.Int(0);
}

}  // namespace velmora
