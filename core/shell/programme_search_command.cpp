/*
 * Answers a programme search from the page out of the stored guide. The handler checks its
 * services and the time, builds a query from the arguments, lets the shared programme_search
 * service run it on the SQL service, and turns the hits into a JSON array. A failure at any of
 * these steps is returned as an error text instead of a list.
 */
#include "core/shell/programme_search_command.h"

#include <algorithm>
#include <cmath>

#include "core/shell/services/shell_services.h"

namespace kestro::shell {

namespace {
constexpr std::uint32_t kDefaultLimit = 20;
constexpr std::uint32_t kMostResults = 200;
}  // namespace

// Starts from an explicit array so that no hits gives [] and not null. The hits keep the order in
// which the search returned them.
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

Outcome search_programmes(const Args& args, CommandContext& context) {
  if (context.services == nullptr || !context.services->sql) return fail("the guide store is not available");
  const double now = args.opt_number("now").value_or(0);
  // Converting NaN or an infinity to an integer is undefined, so both are refused before the cast
  // below. A missing time counts as 0.
  if (!std::isfinite(now)) return fail("now: expected a time in milliseconds");
  sql::ProgrammeSearch::Query query;
  query.database = args.text("database");
  query.playlist_id = args.text("playlistId");
  query.passphrase = args.text("passphrase");
  query.text = args.text("query");
  query.now_ms = static_cast<std::int64_t>(now);
  // No limit gives 20, a limit of 50 stays 50, and 500 is cut to 200.
  query.limit = std::min(args.opt_u32("limit").value_or(kDefaultLimit), kMostResults);
  auto hits = context.services->programme_search.search(*context.services->sql, query);
  if (!hits) return fail(hits.error());
  return Reply(programme_hits_json(hits.value()));
}

void add_programme_search_command(std::vector<CommandSpec>& rows) {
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
