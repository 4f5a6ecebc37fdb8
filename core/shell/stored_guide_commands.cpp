/*
 * Answers two commands over guide rows stored sealed in an SQL database. Reading walks the stored
 * rows, deciphers each and joins the plain texts into one JSON object by hand, without parsing
 * them into a tree. Searching only checks the arguments and gathers them into a query; the
 * services' programme_search does the work and its hits become a JSON array. Both need the
 * context's services with an SQL facility and fail without it.
 */
#include "core/shell/stored_guide_commands.h"

#include <algorithm>
#include <cmath>

#include "core/common/log.h"
#include "core/guide/programme_records.h"
#include "core/guide/stored_cipher.h"
#include "core/net/json_check.h"
#include "core/shell/services/guide_row_store.h"
#include "core/shell/services/shell_services.h"

namespace kestro::shell {

namespace {
constexpr std::uint32_t kDefaultLimit = 20;
constexpr std::uint32_t kMostResults = 200;
}  // namespace

// Starts from an explicit array, so no hits give [] and not null.
nlohmann::json programme_hits_json(const std::vector<guide::ProgrammeHit>& hits) {
  nlohmann::json out = nlohmann::json::array();
  for (const guide::ProgrammeHit& hit : hits) {
    out.push_back({{"channelKey", hit.channel_key},
                   {"channelName", hit.channel_name},
                   {"title", hit.title},
                   {"start", hit.start_ms},
                   {"end", hit.end_ms},
                   {"live", hit.live}});
  }
  return out;
}

Outcome read_guide(const Args& args, CommandContext& context) {
  if (context.services == nullptr || !context.services->sql) return fail("the guide store is not available");
  std::optional<std::vector<std::string>> keys;
  // Null leaves `keys` unset and a null pointer goes to each_stored_row, meaning no selection. An
  // empty list is different: it is passed on as a list with nothing in it. One entry that is not a
  // string fails the whole call.
  if (const nlohmann::json& listed = args.json("keys"); !listed.is_null()) {
    if (!listed.is_array()) return fail("keys: expected a list of channel keys");
    keys.emplace();
    for (const auto& key : listed) {
      if (!key.is_string()) return fail("keys: expected a list of channel keys");
      keys->push_back(key.get<std::string>());
    }
  }
  // The shared pointer is held until the function returns, so the Database object stays alive
  // during the read even if the facility lets go of it.
  auto database = context.services->sql->database(args.text("database"));
  if (!database) return fail(database.error());
  const std::string passphrase = args.text("passphrase");
  std::string out = "{";
  std::size_t unreadable = 0;
  const Status read = sql::each_stored_row(*database.value(), args.text("playlistId"), keys ? &*keys : nullptr,
                                           [&](sql::StoredGuideRow& row) {
                                             auto plain = guide::decipher_from_storage(row.sealed, passphrase);
                                             // The plain text is spliced into the answer as it is,
                                             // so one malformed row would spoil the whole object.
                                             // Such a row is counted and skipped, and the others
                                             // are still delivered.
                                             if (!plain || !net::is_json_grammar(plain.value())) {
                                               ++unreadable;
                                               return;
                                             }
                                             // A size of 1 means only "{" has been written.
                                             // Testing the text rather than a row count keeps
                                             // commas right after a skipped row: a bad first row,
                                             // then b and c, gives {"b":…,"c":…}.
                                             if (out.size() > 1) out += ',';
                                             guide::append_json_string(out, row.key);
                                             out += ':';
                                             out += plain.value();
                                           });
  if (!read) return fail(read.error());
  if (unreadable > 0) log::warn("[EPG] Left out " + std::to_string(unreadable) + " unreadable guide rows");
  out += '}';
  return Reply(RawJson{std::move(out)});
}

Outcome search_programmes(const Args& args, CommandContext& context) {
  if (context.services == nullptr || !context.services->sql) return fail("the guide store is not available");
  const double now = args.opt_number("now").value_or(0);
  // Converting NaN or an infinity to an integer is undefined, so both are refused before the cast
  // below, which drops any fraction.
  if (!std::isfinite(now)) return fail("now: expected a time in milliseconds");
  sql::ProgrammeSearch::Query query;
  query.database = args.text("database");
  query.playlist_id = args.text("playlistId");
  query.passphrase = args.text("passphrase");
  query.text = args.text("query");
  query.now_ms = static_cast<std::int64_t>(now);
  // No limit gives 20, 500 is cut to 200, and 0 stays 0.
  query.limit = std::min(args.opt_u32("limit").value_or(kDefaultLimit), kMostResults);
  auto hits = context.services->programme_search.search(*context.services->sql, query);
  if (!hits) return fail(hits.error());
  return Reply(programme_hits_json(hits.value()));
}

// Both run as tasks, since they open a database and go through stored rows.
void add_stored_guide_commands(std::vector<CommandSpec>& rows) {
  rows.push_back({"read_guide",
                  {{"playlistId", ArgType::Text},
                   {"database", ArgType::Text},
                   {"passphrase", ArgType::Text},
                   {"keys", ArgType::OptJson}},
                  RunMode::Task,
                  read_guide});
  rows.push_back({"search_programmes",
                  {{"playlistId", ArgType::Text},
                   {"database", ArgType::Text},
                   {"passphrase", ArgType::Text},
                   {"query", ArgType::Text},
                   {"now", ArgType::OptNumber},
                   {"limit", ArgType::OptU32}},
                  RunMode::Task,
                  search_programmes});
}

}  // namespace kestro::shell
