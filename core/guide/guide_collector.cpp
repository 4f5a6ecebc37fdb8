#include "core/guide/guide_collector.h"

#include <algorithm>

namespace kestro::guide {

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
      const auto [known, first] = dropped_.try_emplace(std::string(programme.channel), false);
      if (first) {
        const auto declared = channels_.find(known->first);
        known->second = !wanted_(programme.channel,
                                 declared != channels_.end() ? std::string_view(declared->second) : programme.channel);
      }
      if (known->second) return;
      dropped_.erase(known);
    }
    entry = programmes_.try_emplace(std::string(programme.channel)).first;
    order_.push_back(entry->first);
  }
  entry->second.push_back(
      {programme.start_ms, programme.stop_ms, std::string(programme.title), std::string(programme.description)});
  ++kept_;
}

GuideDocument GuideCollector::finish() && {
  GuideDocument document;
  document.channels = std::move(channels_);
  document.order = std::move(order_);
  for (auto& [id, pending] : programmes_) {
    document.channels.try_emplace(id, id);
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.start_ms < b.start_ms; });
    std::vector<GuideProgramme> list;
    list.reserve(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
      Pending& p = pending[i];
      std::int64_t end = p.start_ms;
      if (p.stop_ms) {
        end = *p.stop_ms;
      } else {
        for (std::size_t j = i + 1; j < pending.size(); ++j) {
          if (pending[j].start_ms > p.start_ms) {
            end = pending[j].start_ms;
            break;
          }
        }
      }
      list.push_back({p.start_ms, end, std::move(p.title), std::move(p.description)});
    }
    document.programmes.emplace(id, std::move(list));
  }
  return document;
}

void merge_guide(GuideDocument& into, GuideDocument&& later) {
  for (auto& [id, name] : later.channels) into.channels[id] = std::move(name);
  for (auto& id : later.order) {
    auto [entry, added] = into.programmes.insert_or_assign(id, std::move(later.programmes[id]));
    if (added) into.order.push_back(id);
  }
}

}  // namespace kestro::guide
