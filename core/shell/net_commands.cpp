// Xtream panel requests, playlist fetches and the update download, with their
// table rows. Each waits on a remote server, so each runs on a transfer worker.
// Events: "m3u_download_progress" (text) while a playlist downloads,
// "download_progress" (number, a percentage) while an update downloads.
// http_get is the shell's native request the update check reads the release
// list with.
#include "core/net/native_http.h"
#include "core/net/playlist_download.h"
#include "core/net/update_download.h"
#include "core/net/update_source.h"
#include "core/net/xtream_request.h"
#include "core/shell/command_families.h"
#include "core/shell/services/shell_services.h"

namespace kestro::shell {
namespace {

using enum ArgType;

// server, username, password, then the command's own keys.
std::vector<ArgSpec> xtream_args(std::vector<ArgSpec> more = {}) {
  std::vector<ArgSpec> specs = {{"server", Text}, {"username", Text}, {"password", Text}};
  specs.insert(specs.end(), more.begin(), more.end());
  return specs;
}

net::XtreamAccount account(const Args& a) { return {a.text("server"), a.text("username"), a.text("password")}; }

}  // namespace

void add_net_commands(std::vector<CommandSpec>& table) {
  const CommandSpec rows[] = {
      // Xtream panel requests: each call carries the account.
      {"authenticate_xtream", xtream_args(), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::authenticate_xtream(account(a)); }},
      {"get_live_categories", xtream_args(), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::get_live_categories(account(a)); }},
      {"get_live_streams", xtream_args({{"categoryId", OptText}}), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::get_live_streams(account(a), a.opt_text("categoryId")); }},
      {"get_vod_categories", xtream_args(), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::get_vod_categories(account(a)); }},
      {"get_vod_streams", xtream_args({{"categoryId", OptText}}), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::get_vod_streams(account(a), a.opt_text("categoryId")); }},
      {"get_series_categories", xtream_args(), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::get_series_categories(account(a)); }},
      {"get_series", xtream_args({{"categoryId", OptText}}), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::get_series(account(a), a.opt_text("categoryId")); }},
      {"get_series_info", xtream_args({{"seriesId", Text}}), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::get_series_info(account(a), a.text("seriesId")); }},
      {"get_epg", xtream_args({{"streamId", Text}, {"limit", OptU32}}), RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::get_epg(account(a), a.text("streamId"), a.opt_u32("limit")); }},
      // Playlists and documents.
      {"fetch_playlist",
       {{"url", Text}},
       RunMode::Transfer,
       [](const Args& a, CommandContext&) { return net::fetch_playlist(a.text("url")); }},
      {"fetch_and_parse_playlist",
       {{"url", Text}},
       RunMode::Transfer,
       [](const Args& a, CommandContext& c) { return net::fetch_and_parse_playlist(a.text("url"), c.events); }},
      {"http_get",
       {{"url", Text}, {"timeoutMs", OptU32}},
       RunMode::Transfer,
       [](const Args& a, CommandContext&) {
         const auto limit = a.opt_u32("timeoutMs");
         return net::http_get(a.text("url"), limit ? std::chrono::milliseconds(*limit) : net::kNativeHttpDefaultLimit);
       }},
      // Updates: where the release list is, and the signed download.
      {"get_update_source",
       {},
       RunMode::Call,
       [](const Args&, CommandContext&) -> Outcome {
         return Reply{nlohmann::json{{"releasesUrl", net::releases_url(net::configured_update_source())}}};
       }},
      // The core names the file (in its own folder) and remembers it once
      // checked, for open_update.
      {"download_update",
       {{"url", Text}},
       RunMode::Transfer,
       [](const Args& a, CommandContext& c) -> Outcome {
         if (c.services == nullptr) return fail("shell services are not available");
         auto written = net::download_update(a.text("url"), update_folder(c.services->folders), c.events,
                                             net::configured_release_key());
         if (written) c.services->checked_update.set(std::get<nlohmann::json>(written.value()).get<std::string>());
         return written;
       }},
  };
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

}  // namespace kestro::shell
