/*
 * Runs the guide download command. The call's arguments become a download request, the download
 * reads over HTTP and stores through the SQL service, and its result is answered as JSON. Progress
 * reports go through a pacer, which decides which of them reach the page as events. Arguments are
 * checked before the source and the store are built, so a malformed channel list ends the call
 * before anything is fetched.
 */
#include "core/shell/guide_command.h"

#include <chrono>

#include "core/common/cancel.h"
#include "core/common/text.h"
#include "core/guide/progress_pacer.h"
#include "core/shell/command_table.h"
#include "core/shell/guide_http_source.h"
#include "core/shell/services/guide_row_store.h"
#include "core/shell/services/shell_services.h"

namespace kestro::shell {

namespace {

constexpr std::string_view kProgressEvent = "guide_download_progress";

// Accepts numbers as well as text, so an entry with the key 42 yields "42". A missing field, null
// or another kind of value gives an empty string, not an error.
std::string text_field(const nlohmann::json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end() || found->is_null()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number()) return found->dump();
  return {};
}

const std::vector<ArgSpec> kDownloadGuideArgs = {
    {"playlistId", ArgType::Text},     {"database", ArgType::Text},        {"passphrase", ArgType::Text},
    {"channels", ArgType::Json},       {"customUrl", ArgType::OptText},    {"additionalUrls", ArgType::OptJson},
    {"providerUrl", ArgType::OptText}, {"clearOldData", ArgType::OptFlag},
};

}  // namespace

Result<guide::GuideDownloadRequest> guide_request(const Args& args, std::int64_t now_ms) {
  guide::GuideDownloadRequest request;
  request.playlist_id = args.text("playlistId");
  request.passphrase = args.text("passphrase");
  request.custom_address = args.opt_text("customUrl");
  // A blank address counts as none given; one with text in it is passed on untrimmed.
  if (request.custom_address && trim_blanks(*request.custom_address).empty()) request.custom_address.reset();
  request.provider_address = args.opt_text("providerUrl");
  // Old data is cleared unless the call says otherwise.
  request.clear_old_data = args.opt_flag("clearOldData").value_or(true);
  request.now_ms = now_ms;
  const nlohmann::json& additional = args.json("additionalUrls");
  // Extra addresses are optional, so anything but a list is ignored, and blank or non-text items
  // are dropped without an error. The channel list below is treated more strictly.
  if (additional.is_array()) {
    for (const auto& address : additional) {
      if (address.is_string() && !trim_blanks(address.get<std::string>()).empty()) {
        request.additional_addresses.push_back(address.get<std::string>());
      }
    }
  }
  const nlohmann::json& channels = args.json("channels");
  if (!channels.is_array()) return fail("channels: expected a list of channels");
  request.channels.reserve(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const nlohmann::json& entry = channels[i];
    // The index counts from 0: "channels[2]" names the third entry. One entry that is not an
    // object fails the whole request, whereas one without a key is only skipped.
    if (!entry.is_object()) return fail("channels[" + std::to_string(i) + "]: expected an object");
    guide::GuideChannel channel{text_field(entry, "key"), text_field(entry, "name"), text_field(entry, "epgChannelId"),
                                text_field(entry, "category")};
    if (channel.key.empty()) continue;  // a channel without a key can hold no guide
    request.channels.push_back(std::move(channel));
  }
  return request;
}

nlohmann::json guide_progress_json(const guide::GuideProgress& p, const std::string& playlist_id) {
  return {{"playlistId", playlist_id},
          {"phase", p.phase},
          {"percentage", p.percentage},
          {"message", p.message},
          {"currentChannelName", p.current_channel},
          {"totalChannels", p.total_channels},
          {"successCount", p.success_count},
          {"errorCount", p.error_count},
          {"bytesReceived", p.bytes_received},
          {"bytesTotal", p.bytes_total}};
}

nlohmann::json guide_result_json(const guide::GuideDownloadResult& r) {
  return {{"success", r.success},
          {"error", r.error},
          {"category", r.category},
          {"totalChannels", r.total_channels},
          {"successCount", r.success_count},
          {"errorCount", r.error_count},
          {"unplaced", r.unplaced},
          {"channelsWithoutGuide", r.channels_without_guide},
          {"strategies", r.strategies}};
}

Outcome download_guide(const Args& args, CommandContext& context) {
  if (context.services == nullptr || !context.services->sql) return fail("the guide store is not available");
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // The request's time is in milliseconds since the Unix epoch, taken once so that the whole
  // download works from the same moment.
  auto request = guide_request(args, now.count());
  if (!request) return fail(request.error());
  HttpGuideSource source;
  sql::GuideRowStore store(*context.services->sql, args.text("database"));
  guide::ProgressPacer pacer;
  // The callbacks hold references to locals of this function, so they must not be used after the
  // download returns.
  const guide::GuideDownloadResult result = guide::download_guide(
      request.value(), source, store,
      [&](const guide::GuideProgress& p) {
        // A report the pacer holds back is dropped here, not queued.
        if (pacer.pass(p, guide::ProgressPacer::Clock::now())) {
          context.events.emit(kProgressEvent, guide_progress_json(p, request->playlist_id));
        }
      },
      [] { return cancel_requested(); });
  // A download that fails still answers with a normal reply, whose "success" and "error" fields
  // tell the story. Only a missing store or bad arguments give a failed outcome.
  return Reply(guide_result_json(result));
}

void add_guide_download_command(std::vector<CommandSpec>& rows) {
  rows.push_back({"download_guide", kDownloadGuideArgs, RunMode::Transfer, download_guide});
}

}  // namespace kestro::shell
