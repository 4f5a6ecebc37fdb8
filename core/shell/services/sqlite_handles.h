// Move-only owners of SQLite's C handles.
#pragma once

#include <sqlite3.h>

#include <utility>

namespace kestro::shell::sql {

// Owns one connection or none. Copying is deleted because two owners would close the same handle
// twice; moving empties the source.
class SqliteConnection {
 public:
  SqliteConnection() = default;
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() { reset(); }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  SqliteConnection(SqliteConnection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  SqliteConnection& operator=(SqliteConnection&& other) noexcept {
    if (this != &other) {
      // The connection held so far is closed before the new one is taken over; the self-check
      // keeps an object from closing the handle it is about to keep.
      reset();
      db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
  }
  void reset() {
    // close_v2 defers the close until unfinalised statements are gone.
    if (db_ != nullptr) sqlite3_close_v2(std::exchange(db_, nullptr));
  }
  // Lends the handle without giving it up: callers must not close it or use it after the owner is
  // gone.
  sqlite3* get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~SqliteStatement() { reset(); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  SqliteStatement(SqliteStatement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  SqliteStatement& operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
      reset();
      stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
  }
  // The member is cleared as the handle is finalised, so a second reset or the destructor does
  // nothing. The result of sqlite3_finalize is dropped; errors have to be picked up when stepping.
  void reset() {
    if (stmt_ != nullptr) sqlite3_finalize(std::exchange(stmt_, nullptr));
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Can be moved into a new object but not assigned to, so one owner holds at most one blob handle
// in its lifetime.
class SqliteBlob {
 public:
  SqliteBlob() = default;
  explicit SqliteBlob(sqlite3_blob* blob) : blob_(blob) {}
  ~SqliteBlob() {
    if (blob_ != nullptr) sqlite3_blob_close(blob_);
  }
  SqliteBlob(const SqliteBlob&) = delete;
  SqliteBlob& operator=(const SqliteBlob&) = delete;
  SqliteBlob(SqliteBlob&& other) noexcept : blob_(std::exchange(other.blob_, nullptr)) {}
  sqlite3_blob* get() const { return blob_; }

 private:
  sqlite3_blob* blob_ = nullptr;
};

}  // namespace kestro::shell::sql
