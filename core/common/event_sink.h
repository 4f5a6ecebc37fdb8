// Named events with a JSON payload, pushed from the core to the interface.
// emit() may be called from any thread.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace kestro {

class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(std::string_view name, const nlohmann::json& payload) = 0;
};

}  // namespace kestro
