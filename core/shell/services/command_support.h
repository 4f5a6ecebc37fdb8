// Helpers shared by the shell's command families: answers, and reaching the
// shell services and the window platform from a command body.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <utility>

#include "core/shell/command_table.h"
#include "core/shell/platform.h"
#include "core/shell/services/shell_services.h"

namespace kestro::shell::services {

inline Outcome value(nlohmann::json v) { return Reply{std::move(v)}; }
inline Outcome null_value() { return Reply{nlohmann::json(nullptr)}; }
inline Outcome from(const Status& status) { return status ? null_value() : Outcome(fail(status.error())); }

// A body that needs the window platform; without one (unit tests without a
// window) the command fails with a fixed text.
inline Handler with_platform(std::function<Outcome(const Args&, Platform&)> body) {
  return [body = std::move(body)](const Args& a, CommandContext& c) -> Outcome {
    if (c.platform == nullptr) return fail("window services are not available");
    return body(a, *c.platform);
  };
}

// A body that needs the shell services.
inline Handler with_services(std::function<Outcome(const Args&, ShellServices&)> body) {
  return [body = std::move(body)](const Args& a, CommandContext& c) -> Outcome {
    if (c.services == nullptr) return fail("shell services are not available");
    return body(a, *c.services);
  };
}

// Runs `start` on the main thread and waits (on this worker) for the answer
// it gives through its callback.
template <class T>
T await_main(Platform& platform, std::function<void(std::function<void(T)>)> start) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  platform.post_to_main(
      [start = std::move(start), promise] { start([promise](T answer) { promise->set_value(std::move(answer)); }); });
  return future.get();
}

}  // namespace kestro::shell::services
