// The table of commands the interface may call: name, argument keys and
// types, and where the body runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/event_sink.h"
#include "core/common/reply.h"
#include "core/shell/args.h"

namespace kestro {
class TaskRuntime;
class CallRegistry;
}  // namespace kestro

namespace kestro::shell {

class Platform;
struct ShellServices;

enum class RunMode {
  Call,      // on the main thread, inside the call; must stay short
  Task,      // on a worker of the task runtime; short work that may block (SQL, files, dialogs)
  Transfer,  // on a transfer worker: waits on a remote server (requests, downloads)
};

// What a command body may reach besides its arguments.
struct CommandContext {
  EventSink& events;
  TaskRuntime* runtime = nullptr;
  Platform* platform = nullptr;       // main-thread services; absent in unit tests
  ShellServices* services = nullptr;  // SQL, files, credentials, autostart, reminders
  CallRegistry* calls = nullptr;      // task calls the page may cancel; absent: none can be
};

using Handler = std::function<Outcome(const Args&, CommandContext&)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  RunMode mode;
  Handler run;
};

// A body's answer: the value `result` holds as JSON, or its failure.
template <class T>
Outcome answer(Result<T> result) {
  if (!result) return fail(result.error());
  return Reply{nlohmann::json(std::move(result).value())};
}

class CommandTable {
 public:
  explicit CommandTable(std::vector<CommandSpec> commands);
  const CommandSpec* find(std::string_view name) const;
  const std::vector<CommandSpec>& commands() const { return commands_; }

 private:
  std::vector<CommandSpec> commands_;
};

// Every command of the application.
CommandTable app_command_table();

}  // namespace kestro::shell
