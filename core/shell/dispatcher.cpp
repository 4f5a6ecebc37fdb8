/*
 * Runs a command by name: finds its row, decodes the arguments, then calls the body at once or
 * posts it to a worker, depending on its RunMode. Every path hands exactly one outcome to done,
 * which for RunMode::Call happens before dispatch returns.
 */
#include "core/shell/dispatcher.h"

#include <exception>
#include <memory>
#include <optional>

#include "core/common/cancel.h"

namespace kestro::shell {
namespace {

// A body that throws (a library error, memory exhaustion) fails its call
// instead of ending the process.
Outcome run_guarded(const CommandSpec& spec, const Args& args, CommandContext& context) {
  try {
    return spec.run(args, context);
  } catch (const std::exception& e) {
    return fail("command " + spec.name + " failed: " + e.what());
  } catch (...) {
    return fail("command " + spec.name + " failed");
  }
}

}  // namespace

void Dispatcher::dispatch(std::string_view name, const nlohmann::json& args, Done done,
                          const std::optional<std::string>& call_id) {
  const CommandSpec* spec = table_.find(name);
  if (spec == nullptr) {
    done(fail("command " + std::string(name) + " not found"));
    return;
  }
  auto decoded = decode_args(spec->name, spec->args, args);
  if (!decoded) {
    done(fail(decoded.error()));
    return;
  }
  if (spec->mode == RunMode::Call) {
    done(run_guarded(*spec, decoded.value(), context_));
    return;
  }
  auto owned_args = std::make_shared<Args>(std::move(decoded.value()));
  // Only a posted call that has an id, in a context with a registry, gets a flag; otherwise flag
  // stays null and the body runs without a CancelScope.
  CallRegistry* calls = call_id ? context_.calls : nullptr;
  CancelFlag flag = calls != nullptr ? calls->begin(*call_id) : nullptr;
  // The context is captured by reference, so it must outlive the queued work.
  auto work = [spec, owned_args, done = std::move(done), &context = context_, calls, flag, id = call_id.value_or("")] {
    if (flag == nullptr) {
      done(run_guarded(*spec, *owned_args, context));
      return;
    }
    // Cancelled while it waited for a worker: it never starts.
    std::optional<Outcome> outcome;
    if (flag->load()) {
      outcome = fail("command " + spec->name + " cancelled");
    } else {
      CancelScope scope(flag);
      outcome = run_guarded(*spec, *owned_args, context);
    }
    // Runs whether the body ran or was skipped, and before done, so the call is already ended in
    // the registry when its answer goes out.
    calls->end(id, flag);
    done(std::move(*outcome));
  };
  if (spec->mode == RunMode::Transfer) {
    runtime_.post_transfer(std::move(work));
  } else {
    runtime_.post_blocking(std::move(work));
  }
}

}  // namespace kestro::shell
