/*
 * Answers a guide address as JSON in one call. The HTTP source feeds the document to a collector
 * that is set up with the current time and a number of days, and the collector's finished guide is
 * written out as the reply. Nothing is stored on the way.
 */
#include "core/shell/guide_parse_command.h"

#include <algorithm>
#include <chrono>

#include "core/common/cancel.h"
#include "core/guide/guide_collector.h"
#include "core/guide/parsed_guide.h"
#include "core/shell/guide_http_source.h"

namespace kestro::shell {

namespace {
constexpr int kDefaultDays = 7;
// The longest the guide settings offer; a longer window only grows the answer.
constexpr int kMostDays = 14;
}  // namespace

int guide_days(std::optional<std::uint32_t> asked) {
  if (!asked) return kDefaultDays;
  // Out-of-range requests are moved to the nearest limit, not refused: 0 becomes 1 and 30 becomes
  // 14.
  return static_cast<int>(std::clamp<std::uint32_t>(*asked, 1, kMostDays));
}

Outcome parse_guide(const Args& args, CommandContext&) {
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  guide::GuideCollector collector(now, guide_days(args.opt_u32("days")));
  HttpGuideSource source;
  const auto read = guide::stream_guide(args.text("url"), source, collector, now, [] { return cancel_requested(); });
  // The cancel request is checked once more because it may arrive after the last piece was read;
  // the call then still ends as cancelled.
  if (read.end == guide::StreamEnd::Cancelled || cancel_requested()) return fail("command parse_guide cancelled");
  if (read.end == guide::StreamEnd::Failed) return fail(read.error);
  return Reply(RawJson{guide::parsed_guide_json(std::move(collector).finish())});
}

void add_guide_parse_command(std::vector<CommandSpec>& rows) {
  rows.push_back({"parse_guide", {{"url", ArgType::Text}, {"days", ArgType::OptU32}}, RunMode::Transfer, parse_guide});
}

}  // namespace kestro::shell
