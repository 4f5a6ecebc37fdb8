/*
 * Gathers the channels and programmes of one guide as the reader hands them over, then turns them
 * into a finished document. on_programme filters by the window end, asks once per channel whether
 * it is wanted and appends to that channel's list. finish sorts, drops repeats and fills in
 * missing stops; it moves the contents out of the collector, so it comes last. merge_guide lays
 * one finished document over another.
 */
#include "core/guide/guide_collector.h"

#include <algorithm>
#include <limits>

namespace kestro::guide {

namespace {
// Stands for a missing stop until finish fills it in. As the smallest value it sorts such a
// programme ahead of one with the same start and a real stop.
constexpr std::int64_t kNoStop = std::numeric_limits<std::int64_t>::min();
}  // namespace

void ChannelProgrammes::add(std::int64_t start_ms, std::int64_t end_ms, std::string_view title,
                            std::string_view description) {
  // The offsets come from the buffer size before the append below, so the record must be built
  // first.
  GuideProgramme p{start_ms,
                   end_ms,
                   static_cast<std::uint32_t>(texts.size()),
                   static_cast<std::uint32_t>(title.size()),
                   static_cast<std::uint32_t>(texts.size() + title.size()),
                   static_cast<std::uint32_t>(description.size())};
  texts.append(title).append(description);
  list.push_back(p);
}

GuideCollector::GuideCollector(std::int64_t now_ms, int days, Wanted wanted)
    : window_end_ms_(now_ms + static_cast<std::int64_t>(days) * 24 * 3600 * 1000), wanted_(std::move(wanted)) {}

void GuideCollector::on_channel(const XmltvChannel& channel) {
  // A channel declared twice keeps its last declaration.
  channels_[std::string(channel.id)] = channel.display_name.empty() ? channel.id : channel.display_name;
}

void GuideCollector::on_programme(const XmltvProgramme& programme) {
  if (programme.start_ms > window_end_ms_) return;
  auto entry = programmes_.find(std::string(programme.channel));
  if (entry == programmes_.end()) {
    if (wanted_) {
      // A refused channel keeps its entry as true, so its later programmes return without asking
      // again; a wanted one leaves dropped_ and is found in programmes_ from then on.
      const auto [known, first] = dropped_.try_emplace(std::string(programme.channel), false);
      if (first) {
        // Noted before the answer is known, so order_ lists refused channels too.
        order_.push_back(known->first);
        const auto declared = channels_.find(known->first);
        known->second = !wanted_(programme.channel,
                                 declared != channels_.end() ? std::string_view(declared->second) : programme.channel);
      }
      if (known->second) return;
      dropped_.erase(known);
    } else {
      order_.emplace_back(programme.channel);
    }
    entry = programmes_.try_emplace(std::string(programme.channel)).first;
  }
  entry->second.add(programme.start_ms, programme.stop_ms.value_or(kNoStop),
                    plain_text(programme.title, programme.title_verbatim, title_text_),
                    plain_text(programme.description, programme.description_verbatim, description_text_));
  ++kept_;
}

GuideDocument GuideCollector::finish() && {
  GuideDocument document;
  document.channels = std::move(channels_);
  document.order = std::move(order_);
  for (auto& [id, channel] : programmes_) {
    document.channels.try_emplace(id, id);
    auto& list = channel.list;
    std::stable_sort(list.begin(), list.end(), [](const GuideProgramme& a, const GuideProgramme& b) {
      return a.start_ms < b.start_ms || (a.start_ms == b.start_ms && a.end_ms < b.end_ms);
    });
    // Daily files of one provider overlap: a programme given twice (same start
    // and stop) is one programme.
    const auto twice = std::ranges::unique(list, [](const GuideProgramme& a, const GuideProgramme& b) {
      // The one kept is the first to arrive, since the sort is stable.
      return a.start_ms == b.start_ms && a.end_ms == b.end_ms;
    });
    list.erase(twice.begin(), twice.end());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].end_ms != kNoStop) continue;
      list[i].end_ms = list[i].start_ms;
      // Skips programmes with the same start: with starts 10, 10 and 30 and no stop on the first,
      // it ends at 30.
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        if (list[j].start_ms > list[i].start_ms) {
          list[i].end_ms = list[j].start_ms;
          break;
        }
      }
    }
    document.programmes.emplace(id, std::move(channel));
  }
  return document;
}

void merge_guide(GuideDocument& into, GuideDocument&& later) {
  for (auto& [id, name] : later.channels) into.channels[id] = std::move(name);
  std::unordered_map<std::string, bool> known;
  for (const auto& id : into.order) known.emplace(id, true);
  for (auto& id : later.order) {
    if (auto programmes = later.programmes.find(id); programmes != later.programmes.end()) {
      into.programmes.insert_or_assign(id, std::move(programmes->second));
    } else {
      // A channel that later lists but kept no programmes for loses the ones it had.
      into.programmes.erase(id);
    }
    if (known.emplace(id, true).second) into.order.push_back(id);
  }
}

}  // namespace kestro::guide
