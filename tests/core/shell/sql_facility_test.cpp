/*
 * Exercises the SQL commands against real SQLite files in the fixture's temporary configuration
 * folder. Statements pass through the command table as JSON, and results come back as JSON rows,
 * as a pair of numbers for a write, or as bytes for a range read. The tests cover parameter
 * binding, type mapping, error texts, rollback, database names, closing, partial reads and two
 * threads working at once. The mapping from parameter names to arguments is also tested directly,
 * without a database.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/shell/services/sql_values.h"
#include "services_fixture.h"

namespace kestro::shell {
namespace {

using nlohmann::json;
using testing::ServicesTest;

class SqlFacilityTest : public ServicesTest {
 protected:
  static constexpr const char* kDb = "sqlite:zozedivure_epg.db";
  // The answer is a pair: the number of rows changed, then the rowid of the last insert on the
  // connection.
  json exec(const std::string& query, json values = json::array(), const char* db = kDb) {
    return ok("plugin:sql|execute", {{"db", db}, {"query", query}, {"values", std::move(values)}});
  }
  json select(const std::string& query, json values = json::array(), const char* db = kDb) {
    return ok("plugin:sql|select", {{"db", db}, {"query", query}, {"values", std::move(values)}});
  }
};

TEST_F(SqlFacilityTest, StatementsRunWithPositionalValuesAndMapTypes) {
  EXPECT_EQ(ok("plugin:sql|load", {{"db", kDb}}), json(kDb));
  EXPECT_TRUE(std::filesystem::exists(services.folders.config / "zozedivure_epg.db"));
  // The journal mode is read through the same command, so this shows the mode that the facility's
  // own connection uses.
  EXPECT_EQ(select("PRAGMA journal_mode"), json::array({{{"journal_mode", "wal"}}}));

  exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL, data BLOB, extra TEXT)");
  EXPECT_EQ(exec("INSERT INTO t (name, score, extra) VALUES ($1, $2, $3)", {"Ana", 4.5, nullptr}), json::array({1, 1}));
  EXPECT_EQ(exec("INSERT INTO t (name, score) VALUES (?, ?)", {"Bo", 2}), json::array({1, 2}));
  // Out of order and repeated $n, and a bare ? after them.
  EXPECT_EQ(exec("INSERT INTO t (extra, name, score) VALUES ($2 || $2, $1, ?)", {"Cy", "x", 7}), json::array({1, 3}));
  // The three bytes 00, FF and 10 must come back as the number list 0, 255, 16 in the first case
  // below.
  exec("UPDATE t SET data = X'00FF10' WHERE id = $1", {1});
  // Raises the scores to 5.5, 3 and 8. The second number stays 3 because an update inserts
  // nothing. SQLite's own change counter keeps the value 3 through the next statement, CREATE
  // INDEX, which must nevertheless answer 0.
  EXPECT_EQ(exec("UPDATE t SET score = score + 1"), json::array({3, 3}));
  // Statements that change no row report none.
  EXPECT_EQ(exec("CREATE INDEX IF NOT EXISTS idx_t_name ON t(name)"), json::array({0, 3}));
  EXPECT_EQ(exec("DELETE FROM t WHERE id = 99"), json::array({0, 3}));

  struct Case {
    const char* name;
    std::string query;
    json values;
    json rows;
  };
  // Row 3 was inserted with "$2 || $2, $1, ?" and the values Cy, x and 7: extra became "xx", name
  // "Cy", and the bare ? took the third value, raised to 8 by the update. SQLite has no boolean
  // type, so true and false come back as 1 and 0.
  const std::vector<Case> cases = {
      {"integer, text, real, null, blob",
       "SELECT * FROM t WHERE id = $1",
       {1},
       json::array({{{"id", 1}, {"name", "Ana"}, {"score", 5.5}, {"data", {0, 255, 16}}, {"extra", nullptr}}})},
      {"$n order and reuse", "SELECT name, extra, score FROM t WHERE id = 3", json::array(),
       json::array({{{"name", "Cy"}, {"extra", "xx"}, {"score", 8.0}}})},
      {"? parameters",
       "SELECT name FROM t WHERE score > ? AND id < ? ORDER BY id",
       {2.5, 10},
       json::array({{{"name", "Ana"}}, {{"name", "Bo"}}, {{"name", "Cy"}}})},
      {"booleans bind as integers",
       "SELECT $1 AS yes, $2 AS no",
       {true, false},
       json::array({{{"yes", 1}, {"no", 0}}})},
      {"objects bind as their JSON text", "SELECT $1 AS doc", {json{{"a", 1}}}, json::array({{{"doc", "{\"a\":1}"}}})},
      {"no rows", "SELECT * FROM t WHERE id = 99", json::array(), json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(select(c.query, c.values), c.rows);
  }
}

TEST_F(SqlFacilityTest, FailuresCarrySqliteMessageAndLeaveTheDatabaseConsistent) {
  exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)");
  exec("INSERT INTO t (name) VALUES ($1)", {"a"});
  const auto sql_error = [&](const std::string& query, json values) {
    return error("plugin:sql|execute", {{"db", kDb}, {"query", query}, {"values", std::move(values)}});
  };
  // The text is SQLite's own message without a prefix, so callers can match on it.
  EXPECT_EQ(sql_error("INSERT INTO t (name) VALUES ($1)", {"a"}), "UNIQUE constraint failed: t.name");
  EXPECT_EQ(sql_error("SELEC 1", json::array()), "near \"SELEC\": syntax error");
  EXPECT_EQ(sql_error("INSERT INTO nope VALUES (1)", json::array()), "no such table: nope");
  // SQLite treats a parameter without a value as NULL. The count is checked instead, so the caller
  // hears about the missing value and not about the NOT NULL column.
  EXPECT_EQ(sql_error("INSERT INTO t (name) VALUES ($2)", {"only one"}), "missing value for parameter 2 (1 given)");
  EXPECT_EQ(sql_error("SELECT :name", json::array()), "unsupported parameter :name: use $1, $2, … or ?");

  // A batch that opened its own transaction and failed half-way leaves
  // nothing of it behind and no transaction open.
  sql_error("BEGIN; INSERT INTO t (name) VALUES ('b'); INSERT INTO t (name) VALUES ('a'); COMMIT;", json::array());
  // The batch had inserted 'b' before the duplicate 'a' stopped it short of its COMMIT. Seeing 'a'
  // alone proves that the insert of 'b' was rolled back.
  EXPECT_EQ(select("SELECT name FROM t ORDER BY id"), json::array({{{"name", "a"}}}));
  // The new row gets rowid 2, which is free again because 'b' is gone.
  EXPECT_EQ(exec("INSERT INTO t (name) VALUES ('c')"), json::array({1, 2}));
  // The write above is committed: another connection sees it.
  ASSERT_TRUE(ok("plugin:sql|close", {{"db", kDb}}));
  // Counts 'a' and 'c' after the file is opened anew. Had the failed batch left its transaction
  // open, closing would have discarded 'c' and the count would be 1.
  EXPECT_EQ(select("SELECT count(*) AS n FROM t"), json::array({{{"n", 2}}}));
}

TEST_F(SqlFacilityTest, DatabaseNamesMustStayInTheConfigurationFolder) {
  // Covers a parent folder, an absolute path, a subfolder, a bare "..", an empty name, a
  // backslash, a missing prefix and SQLite's special in-memory name.
  for (const char* name : {"sqlite:../escape.db", "sqlite:/tmp/abs.db", "sqlite:sub/x.db", "sqlite:..",
                           "sqlite:", "sqlite:a\\b.db", "x.db", "sqlite::memory:"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error("plugin:sql|load", {{"db", name}}),
              std::string("invalid database name \"") + name +
                  "\": expected \"sqlite:\" followed by a file name without folders");
  }
  // Seen from the configuration folder, "../escape.db" would lie directly in the root, so this
  // checks that the refused name left no file behind.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "escape.db"));
}

TEST_F(SqlFacilityTest, TwoDatabasesAreSeparateAndCloseAllClosesBoth) {
  const char* other = "sqlite:zozedivure_omdb.db";
  exec("CREATE TABLE a (v)");
  exec("CREATE TABLE b (v)", json::array(), other);
  exec("INSERT INTO a VALUES (1)");
  exec("INSERT INTO b VALUES (2)", json::array(), other);
  EXPECT_EQ(select("SELECT v FROM b", json::array(), other), json::array({{{"v", 2}}}));
  // Table b exists in the other file. Any error will do here, since the point is that it cannot be
  // seen through this database.
  EXPECT_NE(error("plugin:sql|select", {{"db", kDb}, {"query", "SELECT v FROM b"}, {"values", json::array()}}), "");

  // Without a database name the command closes all that are open. It answers true if it closed
  // something, so the second call gives false.
  EXPECT_EQ(ok("plugin:sql|close"), json(true));
  EXPECT_EQ(ok("plugin:sql|close"), json(false));
  // A handle kept by a caller across a close opens the file again.
  EXPECT_EQ(select("SELECT v FROM a"), json::array({{{"v", 1}}}));
}

TEST_F(SqlFacilityTest, ReadRangeReadsPiecesOfOneCell) {
  exec("CREATE TABLE rows (key TEXT PRIMARY KEY, data TEXT NOT NULL)");
  // The letters repeat every 26 characters, and 65536 leaves a remainder of 16 when divided by 26.
  // Neighbouring pieces therefore begin with different letters, and a piece read from the wrong
  // offset shows up.
  std::string text(300000, 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
  exec("INSERT INTO rows VALUES ($1, $2)", {"k", text});
  // The key column is a text, so the table keeps a separate integer rowid, and that is what
  // read_range addresses.
  const auto rowid = select("SELECT rowid AS id FROM rows WHERE key = $1", {"k"})[0]["id"].get<std::int64_t>();
  // Uses call() and not ok(), because the answer is a byte block and not JSON.
  auto read = [&](json offset, json length) -> std::string {
    Outcome o = call(
        "plugin:sql|read_range",
        {{"db", kDb}, {"table", "rows"}, {"column", "data"}, {"rowid", rowid}, {"offset", offset}, {"length", length}});
    EXPECT_TRUE(o.ok()) << (o.ok() ? "" : o.error());
    if (!o.ok()) return "";
    const auto& bytes = std::get<Bytes>(o.value()).data;
    return std::string(bytes.begin(), bytes.end());
  };
  struct Case {
    std::uint32_t offset, length;
  };
  // Reading 100 bytes at 299990 gives the 10 that are left; reading at the end or beyond it gives
  // nothing. The comparison guards substr, which throws for an offset such as 400000 that lies
  // past the end.
  for (const Case c : {Case{0, 10}, Case{1000, 65536}, Case{299990, 100}, Case{300000, 10}, Case{400000, 10}}) {
    EXPECT_EQ(read(c.offset, c.length), c.offset < text.size() ? text.substr(c.offset, c.length) : "")
        << c.offset << "+" << c.length;
  }
  std::string whole;
  // A short piece marks the end: 300000 bytes are four pieces of 65536 and a last one of 37856. A
  // length that divides evenly would end with one more, empty, read.
  for (std::uint32_t offset = 0;; offset += 65536) {
    const std::string piece = read(offset, 65536);
    whole += piece;
    if (piece.size() < 65536) break;
  }
  EXPECT_EQ(whole, text);

  auto failure = [&](json args) {
    args.update({{"db", kDb}, {"offset", 0}, {"length", 10}});
    return error("plugin:sql|read_range", args);
  };
  // The table holds a single row, so the next rowid does not exist. It must be reported as an
  // error, unlike an offset past the end, which gives an empty piece.
  EXPECT_NE(failure({{"table", "rows"}, {"column", "data"}, {"rowid", rowid + 1}}).find("no such rowid"),
            std::string::npos);
  EXPECT_NE(failure({{"table", "nope"}, {"column", "data"}, {"rowid", rowid}}).find("no such table"),
            std::string::npos);
  EXPECT_NE(failure({{"table", "rows"}, {"column", "nope"}, {"rowid", rowid}}).find("no such column"),
            std::string::npos);
}

TEST_F(SqlFacilityTest, ConcurrentTasksOnOneDatabaseAllComplete) {
  exec("CREATE TABLE log (writer INTEGER, n INTEGER)");
  constexpr int kPerWriter = 150;
  // Runs on two threads at once; each call waits on its own promise, so answers cannot be mixed
  // up. A failed ASSERT returns from this writer alone, and the other goes on.
  auto writer = [&](int id) {
    for (int n = 0; n < kPerWriter; ++n) {
      Outcome o =
          call("plugin:sql|execute", {{"db", kDb}, {"query", "INSERT INTO log VALUES ($1, $2)"}, {"values", {id, n}}});
      ASSERT_TRUE(o.ok()) << o.error();
      // Mixes in a read at n = 0, 10, … 140, so each writer makes 15 counts between its 150
      // inserts.
      if (n % 10 == 0) {
        Outcome s = call("plugin:sql|select",
                         {{"db", kDb}, {"query", "SELECT count(*) AS c FROM log"}, {"values", json::array()}});
        ASSERT_TRUE(s.ok()) << s.error();
      }
    }
  };
  std::thread a(writer, 1), b(writer, 2);
  a.join();
  b.join();
  // Each writer must have all its 150 rows; an insert refused because the database was busy would
  // already have failed in the writer.
  EXPECT_EQ(select("SELECT writer, count(*) AS c FROM log GROUP BY writer ORDER BY writer"),
            json::array({{{"writer", 1}, {"c", kPerWriter}}, {{"writer", 2}, {"c", kPerWriter}}}));
}

// SQLite takes $2 as a name and numbers such parameters by first appearance, so the digits have to
// be mapped to the caller's values separately. The resulting indices count from zero.
TEST(SqlArgumentIndices, MapParameterNamesToArguments) {
  struct Case {
    std::vector<const char*> names;
    std::vector<std::size_t> indices;
  };
  // A null name stands for a bare ?, which takes the value at its own place in the list. In {"$3",
  // nullptr} the first gets index 2 and the second index 1, not the one after $3.
  const std::vector<Case> cases = {
      {{nullptr, nullptr}, {0, 1}},
      {{"$2", "$1"}, {1, 0}},
      {{"$3", nullptr}, {2, 1}},
      {{nullptr, nullptr, "?3"}, {0, 1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(sql::argument_indices(c.names).value(), c.indices);
  // A name without a number, a number below 1 and a different prefix are refused, since none of
  // them points to a value by position.
  EXPECT_FALSE(sql::argument_indices({"$name"}).ok());
  EXPECT_FALSE(sql::argument_indices({"$0"}).ok());
  EXPECT_FALSE(sql::argument_indices({"@x"}).ok());
}

}  // namespace
}  // namespace kestro::shell
