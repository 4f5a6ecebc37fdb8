// The SQL facility's commands ("plugin:sql|…": db, query, values), with their
// table rows. Statements run on workers.
#include <cstdint>

#include "core/shell/services/command_support.h"
#include "core/shell/services/service_commands.h"

namespace kestro::shell::services {
namespace {

using nlohmann::json;
using enum ArgType;

Outcome execute(const Args& a, ShellServices& s) {
  auto result = s.sql->execute(a.text("db"), a.text("query"), a.json("values"));
  if (!result) return fail(result.error());
  return value(json::array({result->rows_affected, result->last_insert_id}));
}

Outcome read_range(const Args& a, ShellServices& s) {
  // The table row marks rowid as optional, so a missing one arrives here as -1. The read then
  // fails unless the table really has such a row.
  const double rowid = a.opt_number("rowid").value_or(-1);
  // The cast drops any fraction, so 7.5 turns into 7, no longer matches and is refused before it
  // could address the wrong row.
  if (rowid != static_cast<double>(static_cast<std::int64_t>(rowid))) return fail("rowid must be a whole number");
  // A caller reads a large cell by raising `offset` by the number of bytes received until an empty
  // reply comes back.
  auto bytes = s.sql->read_range(a.text("db"), a.text("table"), a.text("column"), static_cast<std::int64_t>(rowid),
                                 a.opt_u32("offset").value_or(0), a.opt_u32("length").value_or(1u << 20));
  if (!bytes) return fail(bytes.error());
  return Reply{Bytes{std::move(bytes.value())}};
}

}  // namespace

void add_sql_commands(std::vector<CommandSpec>& table) {
  // Shared by execute and select, which so take the same arguments; a change here alters both
  // commands.
  const std::vector<ArgSpec> statement = {{"db", Text}, {"query", Text}, {"values", OptJson}};
  const CommandSpec rows[] = {
      {"plugin:sql|load", {{"db", Text}}, RunMode::Task, with_services([](const Args& a, ShellServices& s) {
         // Answers the name it was given, which is also the `db` that the other commands expect.
         return answer(s.sql->load(a.text("db")));
       })},
      // Answers [rows affected, last insert id].
      {"plugin:sql|execute", statement, RunMode::Task, with_services(execute)},
      {"plugin:sql|select", statement, RunMode::Task, with_services([](const Args& a, ShellServices& s) {
         return answer(s.sql->select(a.text("db"), a.text("query"), a.json("values")));
       })},
      {"plugin:sql|close", {{"db", OptText}}, RunMode::Task, with_services([](const Args& a, ShellServices& s) {
         // `db` is optional here because leaving it out closes all open databases.
         return value(s.sql->close(a.opt_text("db")));
       })},
      {"plugin:sql|read_range",
       {{"db", Text}, {"table", Text}, {"column", Text}, {"rowid", OptNumber}, {"offset", OptU32}, {"length", OptU32}},
       RunMode::Task,
       with_services(read_range)},
  };
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

}  // namespace kestro::shell::services
