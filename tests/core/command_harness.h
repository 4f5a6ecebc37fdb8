// Runs commands of the real command table the way the bridge does, and
// records the events they send.
#pragma once

#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/common/task_runtime.h"
#include "core/shell/command_table.h"
#include "core/shell/dispatcher.h"
#include "tests/core/recording_events.h"

namespace kestro::testing {

class CommandHarness {
 public:
  // The outcome as the interface would read it: the JSON value, or the
  // failure text in `error`.
  struct Answer {
    bool ok = false;
    nlohmann::json value;
    std::string error;
  };

  Answer call(std::string_view name, const nlohmann::json& args) {
    std::promise<Outcome> result;
    dispatcher_.dispatch(name, args, [&](Outcome o) { result.set_value(std::move(o)); });
    Outcome outcome = result.get_future().get();
    Answer answer;
    if (!outcome) {
      answer.error = outcome.error();
      return answer;
    }
    answer.ok = true;
    std::visit(
        [&](auto& reply) {
          using T = std::decay_t<decltype(reply)>;
          if constexpr (std::is_same_v<T, RawJson>) {
            answer.value = nlohmann::json::parse(reply.text);
          } else if constexpr (std::is_same_v<T, nlohmann::json>) {
            answer.value = reply;
          }
        },
        outcome.value());
    return answer;
  }

  RecordingEvents events;

 private:
  TaskRuntime runtime_{4, 1};
  shell::CommandContext context_{events, &runtime_};
  shell::CommandTable table_ = shell::app_command_table();
  shell::Dispatcher dispatcher_{table_, runtime_, context_};
};

}  // namespace kestro::testing
