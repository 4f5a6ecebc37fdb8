/*
 * Maps names such as "sqlite:guide.db" to open databases in one folder, opening each on first use
 * and keeping it for later calls. load, execute, select and read_range get their database through
 * database(), which holds the facility's mutex only while it looks up or opens. The statement
 * itself runs afterwards under the database's own lock, so a slow query does not hold up the
 * others. close only drops the entry, and the next use of the name opens the file again.
 */
#include "core/shell/services/sql_facility.h"

#include <system_error>

namespace kestro::shell::sql {
namespace {

constexpr std::string_view kPrefix = "sqlite:";

Error invalid_name(std::string_view name) {
  return fail("invalid database name \"" + std::string(name) +
              "\": expected \"sqlite:\" followed by a file name without folders");
}

}  // namespace

Result<std::filesystem::path> resolve_database(std::string_view name, const std::filesystem::path& folder) {
  if (!name.starts_with(kPrefix)) return invalid_name(name);
  const std::string_view file = name.substr(kPrefix.size());
  // The name must be a plain file name: "sqlite:a/b.db" and "sqlite:../b.db" are refused. Two dots
  // in a row are refused anywhere, so "a..b.db" fails as well. A null character would cut the path
  // short once it is passed on as a C string.
  const bool leaves_folder =
      file.empty() || file == "." || file == ".." || file.find_first_of("/\\") != std::string_view::npos ||
      file.find('\0') != std::string_view::npos || file.find("..") != std::string_view::npos || file.starts_with(':');
  if (leaves_folder) return invalid_name(name);
  return folder / std::string(file);
}

Result<std::shared_ptr<Database>> SqlFacility::database(std::string_view name) {
  // Held while opening too, so two threads that ask for the same new name cannot both open it and
  // end up with separate connections.
  std::lock_guard lock(mutex_);
  // Keys are full names with the prefix. A name found here passed resolve_database when it was
  // first opened.
  if (auto it = open_.find(name); it != open_.end()) return it->second;
  auto path = resolve_database(name, folder_);
  if (!path) return fail(path.error());
  std::error_code ec;
  // A folder that already exists is no error.
  std::filesystem::create_directories(folder_, ec);
  if (ec) return fail("cannot create the database folder " + folder_.string() + ": " + ec.message());
  auto opened = Database::open(path.value());
  if (!opened) return fail("cannot open database " + std::string(name) + ": " + opened.error());
  // Only a successful open is stored, so a failed one is tried afresh at the next call.
  open_.emplace(std::string(name), opened.value());
  return opened.value();
}

Result<std::string> SqlFacility::load(std::string_view name) {
  auto db = database(name);
  if (!db) return fail(db.error());
  return std::string(name);
}

Result<ExecuteResult> SqlFacility::execute(std::string_view name, std::string_view query,
                                           const nlohmann::json& values) {
  auto db = database(name);
  if (!db) return fail(db.error());
  // The local shared pointer keeps the database alive through the call, even if close drops its
  // entry meanwhile.
  return db.value()->execute(query, values);
}

Result<nlohmann::json> SqlFacility::select(std::string_view name, std::string_view query,
                                           const nlohmann::json& values) {
  auto db = database(name);
  if (!db) return fail(db.error());
  return db.value()->select(query, values);
}

Result<std::vector<std::uint8_t>> SqlFacility::read_range(std::string_view name, std::string_view table,
                                                          std::string_view column, std::int64_t rowid,
                                                          std::uint64_t offset, std::uint32_t length) {
  auto db = database(name);
  if (!db) return fail(db.error());
  return db.value()->read_range(table, column, rowid, offset, length);
}

bool SqlFacility::close(const std::optional<std::string>& name) {
  std::lock_guard lock(mutex_);
  // A statement still running keeps its database alive until it ends.
  if (!name) {
    // Read before clearing, since afterwards the map would always be empty.
    const bool any = !open_.empty();
    open_.clear();
    return any;
  }
  return open_.erase(*name) > 0;
}

}  // namespace kestro::shell::sql
