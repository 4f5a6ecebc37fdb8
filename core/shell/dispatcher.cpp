#include "core/shell/dispatcher.h"

#include <exception>
#include <memory>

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

void Dispatcher::dispatch(std::string_view name, const nlohmann::json& args, Done done) {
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
  runtime_.post_blocking([spec, owned_args, done = std::move(done), &context = context_] {
    done(run_guarded(*spec, *owned_args, context));
  });
}

}  // namespace kestro::shell
