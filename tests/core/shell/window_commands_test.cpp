// The window and dialog commands against a stand-in window: argument
// conversion (physical ↔ logical pixels) and answers that come back from the
// main thread.
#include <gtest/gtest.h>

#include "core/shell/services/service_commands.h"
#include "fake_platform.h"
#include "services_fixture.h"

namespace kestro::shell {
namespace {

using nlohmann::json;

// Puts a fake window behind the service commands. With a scale of 2.0 physical and logical numbers
// differ, so a conversion that is left out or done twice changes the result.
class WindowCommandsTest : public testing::ServicesTest {
 protected:
  WindowCommandsTest() {
    window.scale = 2.0;
    window.inner = {2800, 1800};
    context.platform = &window;
  }
  testing::FakePlatform window;
};

TEST_F(WindowCommandsTest, GeometryArgumentsAreTakenAsLogicalOrPhysicalPixels) {
  // The inner size is answered in physical pixels: 2800 x 1800 comes back undivided despite the
  // scale.
  EXPECT_EQ(ok("window_inner_size"), json({{"width", 2800}, {"height", 1800}}));
  ok("window_set_size", {{"width", 1400}, {"height", 900}});
  EXPECT_EQ(window.set_size.width, 1400);
  // 2000 / 2 gives 1000, and 1201 / 2 = 600.5 must round to 601; cutting off the fraction would
  // give 600.
  ok("window_set_size", {{"width", 2000}, {"height", 1201}, {"physical", true}});
  EXPECT_EQ(window.set_size.width, 1000);
  EXPECT_EQ(window.set_size.height, 601);
  // Positions may be negative, unlike sizes: -40 / 2 keeps its sign and gives -20.
  ok("window_set_position", {{"x", -40}, {"y", 100}, {"physical", true}});
  EXPECT_EQ(window.set_position.x, -20);
  EXPECT_EQ(window.set_position.y, 50);
  EXPECT_EQ(error("window_set_size", {{"width", 100}}),
            "Failed to set the window size: expected numbers `width` and `height`");
  EXPECT_EQ(error("window_set_size", {{"width", 0}, {"height", 10}}),
            "Failed to set the window size: the size must be positive");
}

// Each row is built from a method of the window: a row bound to the wrong
// method (unminimize for minimize, another switch's flag) shows here.
TEST_F(WindowCommandsTest, EachCommandReachesItsOwnWindowMethod) {
  struct Case {
    const char* command;
    json args;
    const char* query;
    json answer;
  };
  // The rows share one window and their order matters: unminimize, show and the switches set to
  // false prove something only because the row before put the window in the opposite state.
  // Fullscreen without its argument counts as false.
  const Case cases[] = {
      {"window_minimize", json::object(), "window_is_minimized", true},
      {"window_unminimize", json::object(), "window_is_minimized", false},
      {"window_hide", json::object(), "window_is_visible", false},
      {"window_show", json::object(), "window_is_visible", true},
      {"window_set_fullscreen", {{"fullscreen", true}}, "window_is_fullscreen", true},
      {"window_set_fullscreen", json::object(), "window_is_fullscreen", false},
      {"window_set_always_on_top", {{"alwaysOnTop", true}}, "window_is_always_on_top", true},
      {"window_set_always_on_top", {{"alwaysOnTop", false}}, "window_is_always_on_top", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The command itself answers null, so its effect is read back through the separate query.
    EXPECT_EQ(ok(c.command, c.args), json(nullptr));
    EXPECT_EQ(ok(c.query), c.answer);
  }
  ok("window_set_close_guard", {{"enabled", true}});
  EXPECT_TRUE(window.close_guard);
  ok("window_set_hide_on_close", {{"enabled", true}});
  EXPECT_TRUE(window.hide_on_close);
  // A missing `enabled` means false; the flag was turned on just above so that the change is
  // visible.
  ok("window_set_hide_on_close");
  EXPECT_FALSE(window.hide_on_close);
  ok("window_focus");
  ok("window_close");
  ok("window_keep_open");
  // The log also holds the hide and show from the table. The minimize, fullscreen and
  // always-on-top rows leave no entry, and window_show adds no focus of its own.
  EXPECT_EQ(window.calls, "hide show focus close keep ");
}

TEST_F(WindowCommandsTest, AnswersFromTheMainThreadReachTheCaller) {
  window.answer_yes = true;
  EXPECT_EQ(ok("ask_question", {{"message", "Continue?"}, {"title", "Download EPG Data"}, {"kind", "warning"}}),
            json(true));
  EXPECT_EQ(window.asked.title, "Download EPG Data");
  EXPECT_EQ(window.asked.message, "Continue?");
  EXPECT_EQ(window.asked.kind, DialogKind::Warning);
  window.answer_yes = false;
  // Without a title and kind the dialog gets the default title and Info, replacing what the first
  // question left in `asked`.
  EXPECT_EQ(ok("ask_question", {{"message", "Continue?"}}), json(false));
  EXPECT_EQ(window.asked.title, "KestroIPT");
  EXPECT_EQ(window.asked.kind, DialogKind::Info);

  // An unset clipboard is answered with null, not with an error.
  EXPECT_EQ(ok("clipboard_read_text"), json(nullptr));
  window.clipboard = "copied";
  EXPECT_EQ(ok("clipboard_read_text"), json("copied"));

  // The fake records the exit code, so the test process goes on and can check it.
  ok("exit_app", {{"code", 3}});
  EXPECT_EQ(window.exit_requested, 3);
}

// Calls the conversion directly, with no window and so no scale: 1000 x 700 comes out as given.
// Close and quit requests carry null instead of geometry.
TEST(WindowEvents, BecomePageEventsWithPhysicalGeometry) {
  using services::window_event_message;
  EXPECT_EQ(window_event_message({WindowEventKind::Resized, {1000, 700}, {}}),
            std::make_pair(std::string_view("window-resized"), json({{"width", 1000}, {"height", 700}})));
  EXPECT_EQ(window_event_message({WindowEventKind::Moved, {}, {-5, 20}}),
            std::make_pair(std::string_view("window-moved"), json({{"x", -5}, {"y", 20}})));
  EXPECT_EQ(window_event_message({WindowEventKind::CloseRequested, {}, {}}),
            std::make_pair(std::string_view("window-close-requested"), json(nullptr)));
  EXPECT_EQ(window_event_message({WindowEventKind::QuitRequested, {}, {}}),
            std::make_pair(std::string_view("app-quit-requested"), json(nullptr)));
}

}  // namespace
}  // namespace kestro::shell
