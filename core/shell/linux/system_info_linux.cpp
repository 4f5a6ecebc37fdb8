#include <glib.h>
#include <sys/utsname.h>

#include <filesystem>
#include <system_error>

#include "core/common/process.h"
#include "core/shell/linux/glib_owned.h"
#include "core/shell/system_info.h"

namespace kestro::shell {
namespace {

// The programs the interface names by their macOS or Windows names, as
// found on Linux.
std::string linux_program(std::string_view program) {
  if (program == "open") return "xdg-open";
  return std::string(program);
}

}  // namespace

std::string os_name() { return "linux"; }

std::string cpu_arch() {
  utsname info{};
  if (uname(&info) != 0) return "unknown";
  return normalize_arch(info.machine);
}

Result<ProgramOutput> run_program(std::string_view program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{linux_program(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  auto output = run_captured(argv);
  if (!output) return fail("Failed to run " + std::string(program) + ": " + output.error());
  return ProgramOutput{output->exit_status, std::move(output->out), std::move(output->err)};
}

Status start_new_instance(const std::vector<std::string>& args) {
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("Failed to relaunch: " + ec.message());
  std::vector<gchar*> argv;
  std::string exe = executable.string();
  argv.push_back(exe.data());
  for (const auto& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  linux_backend::OwnedError error;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out())) {
    return fail("Failed to relaunch: " + linux_backend::message_of(error));
  }
  return ok_status();
}

}  // namespace kestro::shell
