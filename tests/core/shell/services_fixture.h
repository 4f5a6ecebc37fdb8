// A command context with the shell services over a temporary folder, for
// calling service commands through the real command table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/common/cancel.h"
#include "core/common/task_runtime.h"
#include "core/shell/command_table.h"
#include "core/shell/dispatcher.h"
#include "core/shell/services/shell_services.h"
#include "tests/core/recording_events.h"

namespace kestro::shell::testing {

using kestro::testing::RecordingEvents;

// Owns a folder for the lifetime of one fixture. The random number in its name keeps test
// processes that run side by side apart.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("kestro-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    // Resolves symbolic links, so paths built from this one equal those that the code under test
    // may have resolved. It needs an existing folder and therefore follows the creation.
    path_ = std::filesystem::canonical(path_);
  }
  ~TempFolder() {
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() {
    services.folders.data = root.path() / "data";
    services.folders.config = root.path() / "config";
    services.folders.home = root.path() / "home";
    services.folders.downloads = root.path() / "home" / "Downloads";
    services.folders.temp = root.path() / "tmp";
    for (const auto& f : {services.folders.data, services.folders.home, services.folders.temp}) {
      std::filesystem::create_directories(f);
    }
    // The scope and the SQL facility are built from the folders, so the paths must be set first.
    services.file_scope = interface_file_scope(services.folders);
    services.sql = std::make_unique<sql::SqlFacility>(services.folders.config);
  }

  // Turns the callback style of the dispatcher into a blocking call. The callback refers to a
  // local promise, which is sound because get() waits for the answer; a command that gave no
  // answer would hang here.
  Outcome call(std::string_view name, const nlohmann::json& args = nlohmann::json::object()) {
    std::promise<Outcome> result;
    dispatcher.dispatch(name, args, [&](Outcome o) { result.set_value(std::move(o)); });
    return result.get_future().get();
  }
  // A failed command records a test failure and gives null, so a test that expects null still
  // fails. It handles JSON answers; a command that answers bytes has to be tested through call().
  nlohmann::json ok(std::string_view name, const nlohmann::json& args = nlohmann::json::object()) {
    Outcome o = call(name, args);
    EXPECT_TRUE(o.ok()) << name << ": " << (o.ok() ? "" : o.error());
    if (!o.ok()) return nullptr;
    // A body may answer JSON text it passes on as it is.
    if (const auto* raw = std::get_if<RawJson>(&o.value())) return nlohmann::json::parse(raw->text);
    return std::get<nlohmann::json>(o.value());
  }
  std::string error(std::string_view name, const nlohmann::json& args = nlohmann::json::object()) {
    Outcome o = call(name, args);
    EXPECT_FALSE(o.ok()) << name << " succeeded";
    return o.ok() ? "" : o.error();
  }

  // Members are destroyed in reverse order. Being first, the folder is removed last, after the
  // services that keep files in it are gone.
  TempFolder root;
  RecordingEvents events;
  TaskRuntime runtime{8, 1};
  ShellServices services;
  CallRegistry calls;
  // Holds addresses of the members above it and is used by the dispatcher below, so the order of
  // declaration matters.
  CommandContext context{events, &runtime, nullptr, &services, &calls};
  CommandTable table = app_command_table();
  Dispatcher dispatcher{table, runtime, context};
};

}  // namespace kestro::shell::testing
