// The page's way in: any bytes as one command call (name, caller, arguments)
// through the bridge, the dispatcher and the decoding of every command's
// arguments. The bodies only read what they were given, so nothing runs.
// Input: the command name, a line feed, one byte choosing the caller (odd:
// the application's page), then the arguments' text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/common/task_runtime.h"
#include "core/shell/bridge.h"
#include "tests/core/recording_events.h"

namespace {

using namespace kestro;
using namespace kestro::shell;

// Reads every declared argument through the accessor of its type.
Outcome read_all(const std::vector<ArgSpec>& specs, const Args& args) {
  nlohmann::json seen = nlohmann::json::object();
  for (const auto& arg : specs) {
    switch (arg.type) {
      case ArgType::Text:
        seen[arg.key] = args.text(arg.key);
        break;
      case ArgType::OptText:
        seen[arg.key] = args.opt_text(arg.key).value_or("");
        break;
      case ArgType::OptI32:
        seen[arg.key] = args.opt_i32(arg.key).value_or(0);
        break;
      case ArgType::OptU32:
        seen[arg.key] = args.opt_u32(arg.key).value_or(0);
        break;
      case ArgType::OptFlag:
        seen[arg.key] = args.opt_flag(arg.key).value_or(false);
        break;
      case ArgType::OptNumber:
        seen[arg.key] = args.opt_number(arg.key).value_or(0.0);
        break;
      case ArgType::Json:
      case ArgType::OptJson:
        seen[arg.key] = args.json(arg.key);
        break;
    }
  }
  return Reply{std::move(seen)};
}

// The application's table with every body replaced, all run in the call.
CommandTable inert_table() {
  std::vector<CommandSpec> specs = app_command_table().commands();
  for (auto& spec : specs) {
    spec.mode = RunMode::Call;
    spec.run = [declared = spec.args](const Args& args, CommandContext&) { return read_all(declared, args); };
  }
  return CommandTable(std::move(specs));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing::RecordingEvents events;
  static TaskRuntime runtime(1, 1);
  static CommandContext context{events, &runtime};
  static const CommandTable table = inert_table();
  static Dispatcher dispatcher(table, runtime, context);
  static Bridge bridge(dispatcher, {"app://localhost"});

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line = input.find('\n');
  BridgeRequest request;
  request.command = std::string(input.substr(0, line));
  const std::string_view rest = line == std::string_view::npos ? std::string_view{} : input.substr(line + 1);
  if (!rest.empty())
    request.origin = (rest[0] & 1) != 0 ? std::string("app://localhost") : std::string(rest.substr(0, 8));
  request.body = std::string(rest.empty() ? rest : rest.substr(1));
  request.call_id = call_id_of(input);

  int answers = 0;
  bridge.handle(std::move(request), [&](BridgeResponse response) {
    ++answers;
    switch (response.kind) {
      case ResponseKind::Json:
        if (response.status != 200 || !nlohmann::json::accept(response.body)) std::abort();
        break;
      case ResponseKind::Bytes:
        std::abort();  // no inert body answers bytes
      case ResponseKind::Failure:
        if (response.body.empty() || response.status < 400) std::abort();
        if (response.status == 500 && !response.body.starts_with("command ") &&
            !response.body.starts_with("invalid args `")) {
          std::abort();
        }
        break;
    }
  });
  if (answers != 1) std::abort();  // every call is answered exactly once, here
  if (const auto id = call_id_of(input); id && (id->empty() || id->size() > 64)) std::abort();
  return 0;
}
