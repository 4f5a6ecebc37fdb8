// An event sink for tests: keeps every event a command sends, safe to read
// while workers still emit.
#pragma once

#include <cstddef>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/event_sink.h"

namespace kestro::testing {

struct RecordingEvents final : EventSink {
  using Event = std::pair<std::string, nlohmann::json>;

  void emit(std::string_view name, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex);
    received.emplace_back(std::string(name), payload);
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return received.size();
  }
  std::vector<Event> all() {
    std::lock_guard lock(mutex);
    return received;
  }
  std::vector<nlohmann::json> payloads(std::string_view name) {
    std::lock_guard lock(mutex);
    std::vector<nlohmann::json> out;
    for (const auto& [n, p] : received) {
      if (n == name) out.push_back(p);
    }
    return out;
  }

  std::mutex mutex;
  std::vector<Event> received;
};

}  // namespace kestro::testing
