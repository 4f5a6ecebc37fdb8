// The interface's SQL facility: databases named "sqlite:<file>" live in one
// folder (the application's configuration folder); each is opened once and
// shared by every caller until it is closed.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/shell/services/sql_database.h"

namespace kestro::shell::sql {

// "sqlite:<file>" → folder / file. Refuses names that could leave the
// folder: path separators, "..", absolute paths, empty names.
Result<std::filesystem::path> resolve_database(std::string_view name, const std::filesystem::path& folder);

class SqlFacility {
 public:
  explicit SqlFacility(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Opens or creates the database; answers the name to use as handle.
  Result<std::string> load(std::string_view name);
  // A database that is not open (never loaded, or closed since) is opened
  // on first use.
  Result<ExecuteResult> execute(std::string_view name, std::string_view query, const nlohmann::json& values);
  Result<nlohmann::json> select(std::string_view name, std::string_view query, const nlohmann::json& values);
  Result<std::vector<std::uint8_t>> read_range(std::string_view name, std::string_view table, std::string_view column,
                                               std::int64_t rowid, std::uint64_t offset, std::uint32_t length);
  // Closes one database, or all without a name. True when one was open.
  bool close(const std::optional<std::string>& name);
  // The open database of that name, opened on first use.
  Result<std::shared_ptr<Database>> database(std::string_view name);

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;  // guards open_ and the opening of a database
  std::map<std::string, std::shared_ptr<Database>, std::less<>> open_;
};

}  // namespace kestro::shell::sql
