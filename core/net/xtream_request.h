// The nine Xtream commands: each sends one player_api.php request with its
// request profile and hands the panel's JSON answer back unchanged
// (get_epg regroups its listings).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/common/reply.h"
#include "core/net/http_client.h"

namespace kestro::net {

struct XtreamAccount {
  std::string server;  // used verbatim as the prefix of the address
  std::string username;
  std::string password;
};

// One member of the family: what differs between the commands.
struct XtreamCall {
  std::string action_part;  // "&action=…" and its parameters, already encoded
  Profile profile;
  std::string failure_context;  // "Failed to fetch categories: " …
  bool log_address = false;     // get_live_streams writes one line with the address
  bool regroup_epg = false;     // get_epg
};

// server + "/player_api.php?username=" + user + "&password=" + password +
// action part, with the credentials percent-encoded.
std::string xtream_url(const XtreamAccount& account, const std::string& action_part);

// The same address with the password's value replaced by "***", for logs.
std::string xtream_url_for_log(const XtreamAccount& account, const std::string& action_part);

// "&category_id=" + the encoded id, or nothing.
std::string category_part(const std::optional<std::string>& category_id);

// Bytes reserved for an answer of the announced length: at most 64 MiB
// (plus the JSON parser's padding), whatever the panel announces.
std::size_t answer_reservation(std::optional<std::int64_t> content_length);

Outcome run_xtream(const XtreamAccount& account, const XtreamCall& call);

Outcome authenticate_xtream(const XtreamAccount& account);
Outcome get_live_categories(const XtreamAccount& account);
Outcome get_live_streams(const XtreamAccount& account, const std::optional<std::string>& category_id);
Outcome get_vod_categories(const XtreamAccount& account);
Outcome get_vod_streams(const XtreamAccount& account, const std::optional<std::string>& category_id);
Outcome get_series_categories(const XtreamAccount& account);
Outcome get_series(const XtreamAccount& account, const std::optional<std::string>& category_id);
Outcome get_series_info(const XtreamAccount& account, const std::string& series_id);
Outcome get_epg(const XtreamAccount& account, const std::string& stream_id, std::optional<std::uint32_t> limit);

}  // namespace kestro::net
