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

// The window platform and the shell services, or the failure a command gives
// without them (unit tests without a window or services).
inline Result<Platform*> window_platform(CommandContext& c) {
  if (c.platform == nullptr) return fail("window services are not available");
  return c.platform;
}
inline Result<ShellServices*> shell_services(CommandContext& c) {
  if (c.services == nullptr) return fail("shell services are not available");
  return c.services;
}

// A body that needs the window platform.
inline Handler with_platform(std::function<Outcome(const Args&, Platform&)> body) {
  return [body = std::move(body)](const Args& a, CommandContext& c) -> Outcome {
    auto platform = window_platform(c);
    if (!platform) return fail(platform.error());
    return body(a, *platform.value());
  };
}

// A body that needs the shell services.
inline Handler with_services(std::function<Outcome(const Args&, ShellServices&)> body) {
  return [body = std::move(body)](const Args& a, CommandContext& c) -> Outcome {
    auto services = shell_services(c);
    if (!services) return fail(services.error());
    return body(a, *services.value());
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
