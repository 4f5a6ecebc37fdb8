#include <gtest/gtest.h>

#include "core/player/player_paths.h"
#include "core/player/position_script.h"
#include "core/player/positions.h"
#include "core/player/private_folder.h"
#include "player_fixture.h"

namespace kestro::player {
namespace {

using namespace testing;

TEST(MpvPositions, FailureTextsAndTheArrayAsStored) {
  TempDir dir;
  const auto file = dir.path() / "mpv-position.json";

  auto outcome = read_mpv_positions(std::nullopt);
  EXPECT_EQ(outcome.error(), "Could not determine home directory");

  outcome = read_mpv_positions(file);
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.error().starts_with("Could not read timestamp file: ")) << outcome.error();

  write_file(file, "[{\"position\": 12,");
  outcome = read_mpv_positions(file);
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.error().starts_with("Invalid JSON in timestamp file: ")) << outcome.error();

  write_file(file, R"({"position": 12})");
  EXPECT_EQ(read_mpv_positions(file).error(), "Expected JSON array format");

  // Records come back in stored order with their fields as written.
  const std::string stored =
      R"([{"timestamp":"2026-01-02T03:04:05Z","position":754.5,"duration":0,"positionFormatted":"00:12:34","path":"b"},)"
      R"({"title":"A","position":10}])";
  write_file(file, stored);
  outcome = read_mpv_positions(file);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(std::get<RawJson>(outcome.value()).text, stored);

  write_file(file, "\xEF\xBB\xBF[]");
  EXPECT_EQ(std::get<RawJson>(read_mpv_positions(file).value()).text, "[]");
}

TEST(PositionScript, CopiedWhenMissingOrOutdated) {
  TempDir dir;
  const auto source = dir.path() / "shipped";
  const auto scripts = dir.path() / "home/.config/mpv/scripts";
  const auto target = scripts / kPositionScriptName;

  install_position_script(source, scripts);  // nothing shipped: folder made, nothing copied
  EXPECT_TRUE(fs::is_directory(scripts));
  EXPECT_FALSE(fs::exists(target));

  write_file(source / kPositionScriptName, "-- v1");
  install_position_script(source, scripts);
  EXPECT_EQ(read_file(target), "-- v1");

  // A newer copy in the scripts folder is left alone.
  write_file(target, "-- edited");
  fs::last_write_time(target, fs::last_write_time(source / kPositionScriptName) + 1h);
  install_position_script(source, scripts);
  EXPECT_EQ(read_file(target), "-- edited");

  // A newer shipped script replaces it.
  write_file(source / kPositionScriptName, "-- v2");
  fs::last_write_time(source / kPositionScriptName, fs::last_write_time(target) + 1h);
  install_position_script(source, scripts);
  EXPECT_EQ(read_file(target), "-- v2");
}

// Where the control socket and the address files live: never a predictable
// name in a folder other users can write to.
TEST(PrivateFolder, TheRuntimeFolderIsTheUsersAlone) {
  TempDir dir;
  const fs::path runtime = dir.path() / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);

  // In $XDG_RUNTIME_DIR: its own folder, tightened if an older one was looser.
  fs::create_directories(runtime / "kestroipt");
  fs::permissions(runtime / "kestroipt", fs::perms::all);
  auto folder = runtime_folder(runtime.string(), dir.path());
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(folder.value(), runtime / "kestroipt");
  EXPECT_EQ(mode_of(folder.value()), std::make_pair(mode_t{0700}, true));

  // Without it (or with a relative one): a folder of a random name in the
  // temporary folder, the same for the whole run.
  for (const auto& variable : {std::optional<std::string>{}, std::optional<std::string>{"run"}}) {
    auto temporary = runtime_folder(variable, dir.path());
    ASSERT_TRUE(temporary) << temporary.error();
    EXPECT_EQ(temporary.value().parent_path(), dir.path());
    EXPECT_TRUE(temporary.value().filename().string().starts_with("kestroipt-"));
    EXPECT_NE(temporary.value().filename(), "kestroipt-XXXXXX");
    EXPECT_EQ(mode_of(temporary.value()), std::make_pair(mode_t{0700}, true));
    EXPECT_EQ(runtime_folder(variable, dir.path()).value(), temporary.value());
  }

  // A link in its place is not followed.
  fs::remove_all(runtime / "kestroipt");
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", runtime / "kestroipt");
  EXPECT_FALSE(runtime_folder(runtime.string(), dir.path()));

  // The address file: new, the user's alone.
  const fs::path file = dir.path() / "elsewhere" / "address.m3u";
  ASSERT_TRUE(write_private_file(file, "#EXTM3U\nhttp://h/1.ts\n"));
  EXPECT_EQ(mode_of(file), std::make_pair(mode_t{0600}, true));
  EXPECT_FALSE(write_private_file(file, "replaced"));
  EXPECT_EQ(read_file(file), "#EXTM3U\nhttp://h/1.ts\n");
}

}  // namespace
}  // namespace kestro::player
