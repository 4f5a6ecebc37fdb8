/*
 * Builds player_api.php addresses from an account and sends every command through run_xtream,
 * which gathers the answer in one string and checks that it is JSON. The command functions differ
 * only in the XtreamCall they fill in. The credentials are percent-encoded here, but the action
 * part is appended as it stands, so each command must encode its own parameters.
 */
#include "core/net/xtream_request.h"

#include <algorithm>

#include "core/common/log.h"
#include "core/net/epg_regroup.h"
#include "core/net/json_check.h"
#include "core/net/text_codec.h"

namespace kestro::net {
namespace {

// password_text is inserted as given: xtream_url passes the encoded password and
// xtream_url_for_log the mask, so both addresses keep the same shape.
std::string base_url(const XtreamAccount& account, std::string_view password_text) {
  return account.server + "/player_api.php?username=" + percent_encode(account.username) +
         "&password=" + std::string(password_text);
}

}  // namespace

std::string xtream_url(const XtreamAccount& account, const std::string& action_part) {
  return base_url(account, percent_encode(account.password)) + action_part;
}

std::string xtream_url_for_log(const XtreamAccount& account, const std::string& action_part) {
  return base_url(account, "***") + action_part;
}

// An absent id leaves the parameter out, while an empty one still sends "&category_id=" with no
// value. An id of "a b" becomes "&category_id=a%20b".
std::string category_part(const std::optional<std::string>& category_id) {
  return category_id ? "&category_id=" + percent_encode(*category_id) : std::string();
}

std::size_t answer_reservation(std::optional<std::int64_t> content_length) {
  // The announced length is the panel's word: trust it only so far. A
  // longer answer still grows the text as it arrives.
  constexpr std::int64_t kMostReserved = 64 << 20;
  // Absent, zero and negative lengths reserve nothing; the test also keeps a negative number from
  // turning into a huge size in the cast below. An announced 200 MiB reserves 64 MiB plus the
  // padding, which is added after the cap.
  if (!content_length || *content_length <= 0) return 0;
  return static_cast<std::size_t>(std::min(*content_length, kMostReserved)) + json_padding();
}

Outcome run_xtream(const XtreamAccount& account, const XtreamCall& call) {
  const std::string url = xtream_url(account, call.action_part);
  // The logged address is built separately with the mask. url holds the real password and must
  // stay out of the log.
  if (call.log_address) log::info("Fetching streams with URL: " + xtream_url_for_log(account, call.action_part));

  auto client = HttpClient::create(call.profile);
  if (!client) return fail("Failed to create client: " + client.error());

  // A failure before the head arrived is the request's; after it, the body's.
  bool head_seen = false;
  std::string body;
  // The head callback looks at no status code and accepts every head it is given; it only notes
  // the arrival and reserves room. The body is then judged by whether it is JSON.
  StreamCallbacks callbacks{[&](const ResponseHead& head) {
                              head_seen = true;
                              body.reserve(answer_reservation(head.content_length));
                              return true;
                            },
                            [&](std::string_view chunk) {
                              body.append(chunk);
                              return true;
                            }};
  auto head = client.value()->stream(Request{url, {}, false, std::nullopt}, callbacks);
  if (!head) {
    // A body that breaks off is worded like one that is not valid JSON, so the caller sees one
    // kind of failure for both.
    if (head_seen) return fail("Failed to parse response: " + head.error());
    return fail(call.failure_context + head.error());
  }
  if (auto valid = check_json(body); !valid) return fail("Failed to parse response: " + valid.error());
  // The checked text is moved on without building a tree from it, so numbers, key order and
  // spacing stay as the panel wrote them.
  if (!call.regroup_epg) return Reply{RawJson{std::move(body)}};

  // The false turns exceptions off, so a failed parse gives a discarded value instead. body is
  // only read here and can still be moved into the reply below.
  auto answer = nlohmann::json::parse(body, nullptr, false);
  // Valid, but with a number no double holds (1e400): passed on as it came.
  if (answer.is_discarded()) return Reply{RawJson{std::move(body)}};
  regroup_short_epg(answer);
  return Reply{std::move(answer)};
}

Outcome authenticate_xtream(const XtreamAccount& account) {
  // With an empty action part, the address carries the credentials alone.
  return run_xtream(account, {"", Profile::Xtream, "Authentication failed: "});
}

Outcome get_live_categories(const XtreamAccount& account) {
  return run_xtream(account, {"&action=get_live_categories", Profile::Xtream, "Failed to fetch categories: "});
}

Outcome get_live_streams(const XtreamAccount& account, const std::optional<std::string>& category_id) {
  // The trailing true is log_address; this is the one command that sets it.
  return run_xtream(account, {"&action=get_live_streams" + category_part(category_id), Profile::XtreamLive,
                              "Failed to fetch streams: ", true});
}

Outcome get_vod_categories(const XtreamAccount& account) {
  return run_xtream(account, {"&action=get_vod_categories", Profile::XtreamBare, "Failed to fetch VOD categories: "});
}

Outcome get_vod_streams(const XtreamAccount& account, const std::optional<std::string>& category_id) {
  // Both flags are left out here and keep their default of false, so the answer passes through
  // unlogged and unregrouped.
  return run_xtream(account, {"&action=get_vod_streams" + category_part(category_id), Profile::XtreamList,
                              "Failed to fetch VOD streams: "});
}

Outcome get_series_categories(const XtreamAccount& account) {
  return run_xtream(account, {"&action=get_series_categories", Profile::Xtream, "Failed to fetch series categories: "});
}

Outcome get_series(const XtreamAccount& account, const std::optional<std::string>& category_id) {
  return run_xtream(
      account, {"&action=get_series" + category_part(category_id), Profile::XtreamList, "Failed to fetch series: "});
}

Outcome get_series_info(const XtreamAccount& account, const std::string& series_id) {
  // Encoding turns an "&" in the id into "%26", so it cannot begin another parameter.
  return run_xtream(account, {"&action=get_series_info&series_id=" + percent_encode(series_id), Profile::Xtream,
                              "Failed to fetch series info: "});
}

Outcome get_epg(const XtreamAccount& account, const std::string& stream_id, std::optional<std::uint32_t> limit) {
  // Without a limit, 2 is sent; a given 0 is sent as 0. The closing false and true are positional:
  // no log line, but regrouped listings.
  return run_xtream(account, {"&action=get_short_epg&stream_id=" + percent_encode(stream_id) +
                                  "&limit=" + std::to_string(limit.value_or(2)),
                              Profile::Xtream, "Failed to fetch EPG: ", false, true});
}

}  // namespace kestro::net
