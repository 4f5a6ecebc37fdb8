#include <gtest/gtest.h>

#include "core/player/player_paths.h"
#include "core/player/position_script.h"
#include "core/player/positions.h"
#include "test_support.h"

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

}  // namespace
}  // namespace kestro::player
