#include "core/shell/command_table.h"

#include "core/common/cancel.h"
#include "core/net/playlist_download.h"
#include "core/net/update_download.h"
#include "core/net/xtream_request.h"
#include "core/player/app_player.h"
#include "core/proxy/fetch_commands.h"
#include "core/proxy/proxy_endpoint.h"
#include "core/shell/greet.h"
#include "core/shell/guide_command.h"
#include "core/shell/guide_parse_command.h"
#include "core/shell/services/service_commands.h"

namespace kestro::shell {

CommandTable::CommandTable(std::vector<CommandSpec> commands) : commands_(std::move(commands)) {}

const CommandSpec* CommandTable::find(std::string_view name) const {
  for (const auto& command : commands_) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

namespace {

// server, username, password, then the command's own keys.
std::vector<ArgSpec> xtream_args(std::vector<ArgSpec> more = {}) {
  std::vector<ArgSpec> specs = {{"server", ArgType::Text}, {"username", ArgType::Text}, {"password", ArgType::Text}};
  specs.insert(specs.end(), more.begin(), more.end());
  return specs;
}

net::XtreamAccount account(const Args& a) { return {a.text("server"), a.text("username"), a.text("password")}; }

player::NativePlayerOptions native_player_options(const Args& a) {
  return {a.text("url"),
          a.text("title"),
          a.opt_i32("x"),
          a.opt_i32("y"),
          a.opt_i32("width"),
          a.opt_i32("height"),
          a.opt_text("preferredPlayer"),
          a.opt_flag("hardwareAcceleration"),
          a.opt_u32("bufferSize"),
          a.opt_text("userAgent"),
          a.opt_text("referer"),
          a.opt_text("aspectRatio"),
          a.opt_text("mpvExtraArgs"),
          a.opt_i32("volumeOnStart"),
          a.opt_flag("useStreamCaching"),
          a.opt_number("startPosition")};
}

// A channel's own request headers, as the page passes them (optional).
proxy::ChannelHeaders channel_headers(const Args& a) { return {a.opt_text("userAgent"), a.opt_text("referer")}; }

proxy::FetchOptions fetch_options(const Args& a) {
  proxy::FetchOptions options;
  options.channel = channel_headers(a);
  return options;
}

}  // namespace

// Events pushed to the interface (names in core/common/event_names.h):
//   "m3u_download_progress"  text      playlist download progress
//   "download_progress"      number    update download percentage
//   "native-player-exit"     null      the external player ended on its own
//   "reminder-triggered"     object    a programme reminder is due
//   "drag-drop"              object    files dropped onto the window
//   "window-resized"         object    {width, height}, inner size in physical pixels
//   "window-moved"           object    {x, y}, outer position in physical pixels
//   "window-close-requested" null      close button pressed while the close guard is on; the
//                                      page answers with window_close or window_keep_open
//                                      within two seconds, else the window closes anyway
CommandTable app_command_table() {
  using enum ArgType;
  std::vector<CommandSpec> rows({
      {"greet",
       {{"name", Text}},
       RunMode::Call,
       [](const Args& a, CommandContext&) -> Outcome { return Reply{greet(a.text("name"))}; }},
      // The page gave up on the task call it numbered `id` (see the bridge).
      {"cancel_call",
       {{"id", Text}},
       RunMode::Call,
       [](const Args& a, CommandContext& c) -> Outcome {
         if (c.calls != nullptr) c.calls->cancel(a.text("id"));
         return Reply{nlohmann::json(nullptr)};
       }},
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
      {"download_guide", kDownloadGuideArgs, RunMode::Transfer, download_guide},
      // External player.
      {"play_in_native_player",
       {{"url", Text},
        {"title", Text},
        {"x", OptI32},
        {"y", OptI32},
        {"width", OptI32},
        {"height", OptI32},
        {"preferredPlayer", OptText},
        {"hardwareAcceleration", OptFlag},
        {"bufferSize", OptU32},
        {"userAgent", OptText},
        {"referer", OptText},
        {"aspectRatio", OptText},
        {"mpvExtraArgs", OptText},
        {"volumeOnStart", OptI32},
        {"useStreamCaching", OptFlag},
        {"startPosition", OptNumber}},
       RunMode::Call,
       [](const Args& a, CommandContext& c) {
         return player::app_player(c.events).play_in_native_player(native_player_options(a));
       }},
      {"play_local_file",
       {{"filePath", Text}, {"title", Text}},
       RunMode::Call,
       [](const Args& a, CommandContext& c) {
         return player::app_player(c.events).play_local_file(a.text("filePath"), a.text("title"));
       }},
      {"get_native_player_info",
       {},
       RunMode::Call,
       [](const Args&, CommandContext& c) { return player::app_player(c.events).native_player_info(); }},
      {"stop_native_player",
       {},
       RunMode::Call,
       [](const Args&, CommandContext& c) { return player::app_player(c.events).stop_native_player(); }},
      {"send_mpv_command",
       {{"command", Text}},
       RunMode::Task,
       [](const Args& a, CommandContext& c) {
         return player::app_player(c.events).send_mpv_command(a.text("command"));
       }},
      {"get_mpv_all_positions",
       {},
       RunMode::Call,
       [](const Args&, CommandContext& c) { return player::app_player(c.events).mpv_positions(); }},
      // Updates.
      {"download_update",
       {{"url", Text}, {"filePath", Text}},
       RunMode::Transfer,
       [](const Args& a, CommandContext& c) {
         return net::download_update(a.text("url"), a.text("filePath"), c.events);
       }},
      // Stream proxy: the HLS loader's fetches and the relay's address.
      {"proxy_stream",
       {{"url", Text}, {"userAgent", OptText}, {"referer", OptText}},
       RunMode::Transfer,
       [](const Args& a, CommandContext&) -> Outcome {
         auto bytes = proxy::proxy_stream(a.text("url"), fetch_options(a));
         if (!bytes) return fail(bytes.error());
         return Reply{std::move(bytes).value()};
       }},
      {"proxy_hls_manifest",
       {{"url", Text}, {"userAgent", OptText}, {"referer", OptText}},
       RunMode::Transfer,
       [](const Args& a, CommandContext&) -> Outcome {
         auto text = proxy::proxy_hls_manifest(a.text("url"), fetch_options(a));
         if (!text) return fail(text.error());
         return Reply{nlohmann::json(std::move(text).value())};
       }},
      {"get_proxy_url",
       {{"originalUrl", Text}, {"userAgent", OptText}, {"referer", OptText}},
       RunMode::Call,
       [](const Args& a, CommandContext&) -> Outcome {
         auto url = proxy::get_proxy_url(proxy::process_endpoint(), a.text("originalUrl"), channel_headers(a));
         if (!url) return fail(url.error());
         return Reply{nlohmann::json(std::move(url).value())};
       }},
      {"get_proxy_port",
       {},
       RunMode::Call,
       [](const Args&, CommandContext&) -> Outcome {
         auto port = proxy::get_proxy_port(proxy::process_endpoint());
         if (!port) return fail(port.error());
         return Reply{nlohmann::json(port.value())};
       }},

      // Shell services (bodies in core/shell/services/service_commands.cpp).
      {"plugin:sql|load", {{"db", Text}}, RunMode::Task, services::sql_load},
      {"plugin:sql|execute",
       {{"db", Text}, {"query", Text}, {"values", OptJson}},
       RunMode::Task,
       services::sql_execute},
      {"plugin:sql|select", {{"db", Text}, {"query", Text}, {"values", OptJson}}, RunMode::Task, services::sql_select},
      {"plugin:sql|close", {{"db", OptText}}, RunMode::Task, services::sql_close},
      {"plugin:sql|read_range",
       {{"db", Text}, {"table", Text}, {"column", Text}, {"rowid", OptNumber}, {"offset", OptU32}, {"length", OptU32}},
       RunMode::Task,
       services::sql_read_range},
      {"plugin:autostart|enable", {}, RunMode::Task, services::autostart_enable},
      {"plugin:autostart|disable", {}, RunMode::Task, services::autostart_disable},
      {"plugin:autostart|is_enabled", {}, RunMode::Task, services::autostart_is_enabled},
      {"get_app_version", {}, RunMode::Call, services::app_version},
      {"get_platform_info", {}, RunMode::Call, services::platform_info},
      {"get_app_folders", {}, RunMode::Call, services::app_folders},
      {"exit_app", {{"code", OptI32}}, RunMode::Call, services::exit_app},
      {"relaunch_app", {}, RunMode::Call, services::relaunch_app},
      {"read_text_file", {{"path", Text}}, RunMode::Task, services::read_text_file},
      {"write_text_file", {{"path", Text}, {"contents", Text}}, RunMode::Task, services::write_text_file},
      {"create_dir", {{"path", Text}}, RunMode::Task, services::create_dir},
      {"path_exists", {{"path", Text}}, RunMode::Task, services::path_exists},
      {"remove_path", {{"path", Text}}, RunMode::Task, services::remove_path},
      {"credential_set", {{"playlistId", Text}, {"password", Text}}, RunMode::Task, services::credential_set},
      {"credential_get", {{"playlistId", Text}}, RunMode::Task, services::credential_get},
      {"credential_delete", {{"playlistId", Text}}, RunMode::Task, services::credential_delete},
      {"open_address", {{"address", Text}}, RunMode::Task, services::open_address},
      {"run_program", {{"program", Text}, {"args", OptJson}}, RunMode::Transfer, services::run_program},
      {"ask_question",
       {{"message", Text}, {"title", OptText}, {"kind", OptText}},
       RunMode::Task,
       services::ask_question},
      {"notification_permission", {}, RunMode::Call, services::notification_permission},
      {"request_notification_permission", {}, RunMode::Call, services::request_notification_permission},
      {"show_notification", {{"title", Text}, {"body", OptText}}, RunMode::Call, services::show_notification},
      {"schedule_reminder", {{"reminder", Json}}, RunMode::Call, services::schedule_reminder},
      {"cancel_reminder", {{"reminderId", Json}}, RunMode::Call, services::cancel_reminder},
  });
  services::add_window_commands(rows);
  add_guide_parse_command(rows);
  return CommandTable(std::move(rows));
}

}  // namespace kestro::shell
