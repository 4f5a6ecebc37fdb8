// Dispatch of one command call: look the name up, decode the arguments, run
// the body where the table says, answer exactly once.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/reply.h"
#include "core/common/task_runtime.h"
#include "core/shell/command_table.h"

namespace kestro::shell {

class Dispatcher {
 public:
  // Called exactly once; on the calling thread for call commands and on a
  // worker thread for task commands.
  using Done = std::function<void(Outcome)>;

  Dispatcher(const CommandTable& table, TaskRuntime& runtime, CommandContext& context)
      : table_(table), runtime_(runtime), context_(context) {}

  // A task call with a `call_id` can be cancelled through the context's call
  // registry until it ends.
  void dispatch(std::string_view name, const nlohmann::json& args, Done done,
                const std::optional<std::string>& call_id = std::nullopt);

 private:
  const CommandTable& table_;
  TaskRuntime& runtime_;
  CommandContext& context_;
};

}  // namespace kestro::shell
