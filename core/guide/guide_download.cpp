/*
 * Fetches the guide for a playlist, places its channels on the playlist's and saves one enciphered
 * row per channel that got programmes. download_guide reads and merges the custom and additional
 * addresses, and turns to the provider only when none of them gave a guide. While a guide streams
 * in, its collector asks Placement about the channels, and those remembered answers later decide
 * which programmes go into which row. The store is written once, at the end. Cancellation travels
 * as a thrown Cancelled, which download_guide turns into a failed result.
 */
#include "core/guide/guide_download.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "core/common/log.h"
#include "core/guide/channel_match.h"
#include "core/guide/guide_collector.h"
#include "core/guide/programme_records.h"
#include "core/guide/stored_cipher.h"

namespace kestro::guide {

namespace {

constexpr int kGuideDays = 3;
constexpr int kAttempts = 2;
constexpr std::chrono::milliseconds kBetweenAttempts{2000};
constexpr const char* kCancelled = "Download cancelled by user";

struct Cancelled {};

// Places guide channels once, at their first programme, and remembers it.
class Placement {
 public:
  Placement(const GuideDownloadRequest& request, const GuideMatcher& matcher) : request_(request), matcher_(matcher) {}

  // The playlist channel for a guide channel, or nothing (region rule applied).
  std::optional<std::size_t> place(std::string_view id, std::string_view display_name) {
    // The entry goes in before matching, so a refusal is remembered too, as an entry without a
    // channel. The memory spans retries and all addresses of one download: an id met again gets
    // its first answer, whatever display name comes with it.
    auto [entry, added] = placed_.try_emplace(std::string(id));
    if (!added) return entry->second.channel;
    Placed& placed = entry->second;
    placed.display_name = display_name;
    const auto match = matcher_.match(id, display_name);
    if (!match) {
      log::info("[EPG] ❌ No match: " + std::string(id) + " (" + std::string(display_name) + ")");
      return std::nullopt;
    }
    // A refused region returns before the channel is stored, so later callers see it exactly like
    // no match.
    if (region_mismatch(request_.channels[match->channel].name, id)) {
      log::info("[EPG] Region mismatch: " + std::string(id) + " -> " + request_.channels[match->channel].name);
      return std::nullopt;
    }
    placed.channel = match->channel;
    placed.strategy = match->strategy;
    placed.exact = match->exact;
    return placed.channel;
  }

  struct Placed {
    std::optional<std::size_t> channel;
    std::string display_name;
    const char* strategy = "";
    bool exact = false;
  };
  // Throws for an id that was never asked about. Ids from a document's order are fine, since the
  // collector asks about each one as it enters the order.
  const Placed& at(const std::string& id) const { return placed_.at(id); }

 private:
  const GuideDownloadRequest& request_;
  const GuideMatcher& matcher_;
  std::unordered_map<std::string, Placed> placed_;
};

struct Attempt {
  std::optional<GuideDocument> document;
  std::string error;
};

using Received = std::function<void(std::uint64_t)>;

// One address, read as it arrives; only programmes of placed channels are
// kept. A guide without a programme in the kept days (only its channels, or
// every programme later) fails: it must never replace a stored guide.
Attempt read_address(const std::string& address, GuideSource& source, Placement& placement, std::int64_t now_ms,
                     const std::function<bool()>& cancelled, const Received& received) {
  // Each attempt gets a new collector, so what a broken read gathered is thrown away with it.
  GuideCollector collector(now_ms, kGuideDays, [&](std::string_view id, std::string_view name) {
    return placement.place(id, name).has_value();
  });
  const GuideStreamResult read = stream_guide(address, source, collector, now_ms, cancelled, received);
  if (read.end == StreamEnd::Cancelled) throw Cancelled{};
  if (read.end == StreamEnd::Failed) return {std::nullopt, read.error};
  GuideDocument document = std::move(collector).finish();
  // order also lists refused channels, so a guide with programmes but no placed channel still
  // counts as read.
  if (document.order.empty()) return {std::nullopt, std::string(kNoProgrammes)};
  return {std::move(document), ""};
}

// Up to two attempts, two seconds apart.
Attempt read_with_retry(const std::string& address, GuideSource& source, Placement& placement,
                        const GuideDownloadRequest& request, const std::function<bool()>& cancelled,
                        const std::function<void(int attempt)>& before, const Received& received) {
  Attempt attempt;
  for (int i = 0; i < kAttempts; ++i) {
    if (cancelled()) throw Cancelled{};
    if (i > 0) source.pause(kBetweenAttempts);
    if (before) before(i);
    attempt = read_address(address, source, placement, request.now_ms, cancelled, received);
    if (attempt.document) return attempt;
  }
  return attempt;
}

std::string megabytes(std::uint64_t bytes) {
  // Rounds to the nearest tenth by adding half a megabyte before dividing: 1000000 bytes give
  // 10524288 / 1048576 = 10 tenths, shown as 1.0 MB.
  const auto tenths = (bytes * 10 + 524288) / 1048576;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// Each channel's list is written and enciphered on its own, and for a large
// guide that is most of the saving time: the lists are sealed on every core.
// Only the calling thread asks `cancelled` (the flag belongs to its call).
Result<std::vector<GuideRow>> seal_rows(const GuideDownloadRequest& request,
                                        const std::map<std::size_t, const ChannelProgrammes*>& by_channel,
                                        const std::function<bool()>& cancelled) {
  const std::vector<std::pair<std::size_t, const ChannelProgrammes*>> work(by_channel.begin(), by_channel.end());
  // Sized up front so that each thread fills its own slot without a lock, and the rows keep the
  // playlist order of the map whichever thread finishes first.
  std::vector<GuideRow> rows(work.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex error_mutex;
  std::string error;
  auto seal_next = [&] {
    const std::size_t i = next.fetch_add(1);
    if (i >= work.size()) return false;
    const GuideChannel& channel = request.channels[work[i].first];
    const ChannelProgrammes& programmes = *work[i].second;
    auto sealed =
        encipher_for_storage(programme_records_json(channel.key, programmes, request.now_ms), request.passphrase);
    if (!sealed) {
      const std::lock_guard lock(error_mutex);
      if (error.empty()) error = sealed.error();
      stop = true;
      return false;
    }
    rows[i] = {channel.key, channel.name, channel.category, std::move(sealed).value(), programmes.list.size()};
    return true;
  };
  // hardware_concurrency may return 0, hence the floor of 1. One core is left to the calling
  // thread, which seals too: four cores give three helpers, but with two rows just one is started.
  const std::size_t helpers = std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()) - 1, 7);
  {
    // Leaving this block joins the helpers, so error and rows can be read afterwards without the
    // lock.
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < helpers && t + 1 < work.size(); ++t) {
      threads.emplace_back([&] {
        while (!stop && seal_next()) {
        }
      });
    }
    // The calling thread seals rows as well and asks about cancellation before each, so a cancel
    // need not wait for the whole guide.
    while (!stop) {
      if (cancelled()) {
        stop = true;
        break;
      }
      if (!seal_next()) break;
    }
  }
  if (!error.empty()) return fail(error);
  // Catches a cancel that came while the helpers were finishing, and turns the early stop above
  // into the exception. That relies on cancelled still answering true, as rows may have gaps by
  // then.
  if (cancelled()) throw Cancelled{};
  return rows;
}

std::string retry_suffix(int attempt) {
  return attempt == 0 ? "" : " (Retry " + std::to_string(attempt) + "/" + std::to_string(kAttempts - 1) + ")";
}

}  // namespace

GuideDownloadResult download_guide(const GuideDownloadRequest& request, GuideSource& source, GuideRowStore& store,
                                   const ProgressSink& progress, const std::function<bool()>& cancelled) {
  GuideDownloadResult result;
  GuideProgress state;
  state.phase = "epg";
  // The percentage stays in state after a report, so received can carry on from it; the channel
  // name is cleared unless given.
  auto report = [&](int percentage, std::string message, std::string channel = {}) {
    state.percentage = percentage;
    state.message = std::move(message);
    state.current_channel = std::move(channel);
    progress(state);
  };
  auto failure = [&](std::string category, std::string error) {
    result.success = false;
    result.category = std::move(category);
    result.error = std::move(error);
    state.phase = "error";
    report(0, "Download failed: " + result.error);
    return result;
  };

  // Built in the order of request.channels, so an index from the matcher is valid in both. The
  // matcher keeps a span over this vector, which must therefore stay alive and unresized while
  // matching goes on.
  std::vector<PlaylistChannel> playlist;
  playlist.reserve(request.channels.size());
  for (const GuideChannel& c : request.channels) playlist.push_back({c.name, c.epg_channel_id});
  const GuideMatcher matcher(playlist);
  Placement placement(request, matcher);
  // Each piece of a streaming guide is reported (the caller paces what
  // reaches the page): a healthy download never looks stalled. With a size
  // announced, the download runs the percentage from 10 up to 30.
  const Received received = [&](std::uint64_t bytes) {
    state.bytes_received = bytes;
    state.bytes_total = source.announced_size().value_or(0);
    int percentage = state.percentage;
    std::string message = "Downloading XMLTV EPG data: " + megabytes(bytes);
    if (state.bytes_total > 0) {
      const double share = std::min(1.0, static_cast<double>(bytes) / static_cast<double>(state.bytes_total));
      // The max keeps a further guide from pulling the percentage back below where the last one
      // took it. Half of the announced size gives 10 + 0.5 * 20 = 20, and more bytes than
      // announced stop at 30.
      percentage = std::max(percentage, 10 + static_cast<int>(share * 20));
      message += " of " + megabytes(state.bytes_total);
    }
    report(percentage, message + "...");
    // Only these reports carry bytes.
    state.bytes_received = 0;
    state.bytes_total = 0;
  };

  try {
    report(10, "Downloading XMLTV EPG data...");
    std::optional<GuideDocument> guide;
    std::string last_error;
    if (request.custom_address) {
      Attempt custom = read_with_retry(
          *request.custom_address, source, placement, request, cancelled,
          [&](int i) { report(5, "Downloading from custom EPG URL" + retry_suffix(i) + "..."); }, received);
      if (custom.document)
        guide = std::move(custom.document);
      else {
        last_error = custom.error;
        log::warn("[EPG] ⚠️  Custom primary EPG failed after retry: " + custom.error);
      }
    }
    for (const std::string& address : request.additional_addresses) {
      // No callback is passed, so the percentage reached so far stands. A failed address is
      // skipped, and a later one replaces the programmes of channels it shares with earlier ones.
      Attempt more = read_with_retry(address, source, placement, request, cancelled, {}, received);
      if (!more.document) {
        last_error = more.error;
        continue;
      }
      if (guide)
        merge_guide(*guide, std::move(*more.document));
      else
        guide = std::move(more.document);
    }
    const bool have_custom = guide && !guide->order.empty();
    if (!have_custom) {
      log::info("[EPG] No custom XMLTV data loaded, falling back to provider API");
      guide.reset();
      if (request.provider_address) {
        Attempt provided = read_with_retry(
            *request.provider_address, source, placement, request, cancelled,
            [&](int i) { report(10, "Connecting to provider EPG endpoint" + retry_suffix(i) + "..."); }, received);
        if (provided.document)
          guide = std::move(provided.document);
        else
          last_error = provided.error == kEmptyGuide ? "Provider XMLTV content too short or empty" : provided.error;
      }
      if (!guide) {
        log::warn("[EPG] ❌ All EPG sources failed");
        return failure("Download",
                       "All EPG sources failed after retry: " + (last_error.empty() ? "Unknown error" : last_error));
      }
    } else {
      log::info("[EPG] ✅ Using custom XMLTV data (provider API skipped)");
    }
    if (cancelled()) throw Cancelled{};
    report(30, "Parsing XMLTV data...");
    state.total_channels = guide->order.size();
    report(50, "Loading channel list...");
    if (cancelled()) throw Cancelled{};
    report(70, "Saving EPG data...");

    // Each placed guide channel's programmes go to its playlist channel's row;
    // several guide channels on one playlist channel leave the last one's,
    // but a channel placed by its guide id or whole name keeps that guide.
    std::set<std::size_t> placed_exactly;
    // A pass of its own, as an exact placement may come later in the order than the looser ones it
    // outranks.
    for (const std::string& id : guide->order) {
      const auto& placed = placement.at(id);
      if (placed.channel && placed.exact && guide->programmes.contains(id)) placed_exactly.insert(*placed.channel);
    }
    // Points into guide->programmes, so the guide must stay as it is until the rows are sealed.
    std::map<std::size_t, const ChannelProgrammes*> rows_by_channel;
    for (const std::string& id : guide->order) {
      const auto& placed = placement.at(id);
      const auto programmes = guide->programmes.find(id);
      // If one guide channel reaches a playlist channel by its id and another by closest name, the
      // second is set aside whichever comes first. Two exact ones do not outrank each other: the
      // later wins.
      const bool outranked = placed.channel && !placed.exact && placed_exactly.contains(*placed.channel);
      if (outranked) log::info("[EPG] " + id + " set aside: its channel has its own guide");
      if (!placed.channel || programmes == guide->programmes.end() || outranked) {
        ++state.error_count;
        result.unplaced.push_back(placed.display_name.empty() ? id : placed.display_name);
        continue;
      }
      ++state.success_count;
      ++result.strategies[placed.strategy];
      if (state.success_count <= 10) {
        log::info("[EPG] ✅ " + id + " -> " + request.channels[*placed.channel].name + " (" + placed.strategy + ")");
      }
      rows_by_channel[*placed.channel] = &programmes->second;
      // Reports each 25th placed channel: 50 of 100 give 70 + lround(12.5) = 83. The second test
      // is met just when no channel was left out; otherwise the next report is the 95 below.
      if (state.success_count % 25 == 0 || state.success_count == state.total_channels) {
        const double share = static_cast<double>(state.success_count) / static_cast<double>(state.total_channels);
        report(70 + static_cast<int>(std::lround(share * 25)),
               "Saving EPG data: " + std::to_string(state.success_count) + "/" + std::to_string(state.total_channels) +
                   " channels",
               request.channels[*placed.channel].name);
      }
      if (cancelled()) throw Cancelled{};
    }
    for (std::size_t i = 0; i < request.channels.size(); ++i) {
      if (!rows_by_channel.contains(i)) result.channels_without_guide.push_back(request.channels[i].name);
    }
    log::info("[EPG] Coverage: " + std::to_string(request.channels.size()) + " playlist channels, " +
              std::to_string(rows_by_channel.size()) + " with guide, " +
              std::to_string(result.channels_without_guide.size()) + " without");

    report(95, "Saving " + std::to_string(rows_by_channel.size()) + " channels to database...");
    auto rows = seal_rows(request, rows_by_channel, cancelled);
    if (!rows) return failure("Fatal", rows.error());
    // Last point where a cancel counts: it is not asked about again once replace begins.
    if (cancelled()) throw Cancelled{};
    if (const Status saved = store.replace(request.playlist_id, rows.value(), request.clear_old_data, request.now_ms);
        !saved) {
      return failure("Fatal", saved.error());
    }
  } catch (const Cancelled&) {
    // Cancellation shares the Fatal category with cipher and store errors; the message tells it
    // apart.
    return failure("Fatal", kCancelled);
  }
  // The counts reach the result only on success, while unplaced and strategies may already be
  // filled in a failed one.
  result.success = true;
  result.total_channels = state.total_channels;
  result.success_count = state.success_count;
  result.error_count = state.error_count;
  state.phase = "complete";
  report(100, "Complete! " + std::to_string(result.success_count) + " channels loaded");
  return result;
}

}  // namespace kestro::guide
