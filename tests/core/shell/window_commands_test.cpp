// The window and dialog commands against a stand-in window: argument
// conversion (physical ↔ logical pixels) and answers that come back from the
// main thread.
#include <gtest/gtest.h>

#include <thread>

#include "core/shell/platform.h"
#include "core/shell/services/service_commands.h"
#include "services_fixture.h"

namespace kestro::shell {
namespace {

using nlohmann::json;

class FakeWindow final : public Platform {
 public:
  Status build(const ShellOptions&, ShellHandlers) override { return ok_status(); }
  void run() override {}
  // A separate thread stands in for the main loop.
  void post_to_main(std::function<void()> work) override { std::thread(std::move(work)).detach(); }
  void emit_to_page(std::string, std::string) override {}
  void show_window() override {}
  void hide_window() override {}
  void focus_window() override {}
  bool window_visible() const override { return true; }

  double scale_factor() const override { return 2.0; }
  WindowSize inner_size() const override { return {2800, 1800}; }
  void set_inner_size(WindowSize logical) override { set_size = logical; }
  void set_outer_position(WindowPosition logical) override { set_position = logical; }
  void ask_question(const QuestionDialog& dialog, std::function<void(bool)> done) override {
    asked = dialog;
    done(dialog.kind == DialogKind::Warning);
  }
  void read_clipboard_text(std::function<void(std::optional<std::string>)> done) override { done(clipboard); }
  void request_exit(int status) override { exit_status = status; }

  WindowSize set_size;
  WindowPosition set_position;
  QuestionDialog asked;
  std::optional<std::string> clipboard;
  std::optional<int> exit_status;
};

class WindowCommandsTest : public testing::ServicesTest {
 protected:
  WindowCommandsTest() { context.platform = &window; }
  FakeWindow window;
};

TEST_F(WindowCommandsTest, GeometryArgumentsAreTakenAsLogicalOrPhysicalPixels) {
  EXPECT_EQ(ok("window_inner_size"), json({{"width", 2800}, {"height", 1800}}));
  ok("window_set_size", {{"width", 1400}, {"height", 900}});
  EXPECT_EQ(window.set_size.width, 1400);
  ok("window_set_size", {{"width", 2000}, {"height", 1201}, {"physical", true}});
  EXPECT_EQ(window.set_size.width, 1000);
  EXPECT_EQ(window.set_size.height, 601);
  ok("window_set_position", {{"x", -40}, {"y", 100}, {"physical", true}});
  EXPECT_EQ(window.set_position.x, -20);
  EXPECT_EQ(window.set_position.y, 50);
  EXPECT_EQ(error("window_set_size", {{"width", 100}}),
            "Failed to set the window size: expected numbers `width` and `height`");
  EXPECT_EQ(error("window_set_size", {{"width", 0}, {"height", 10}}),
            "Failed to set the window size: the size must be positive");
}

TEST_F(WindowCommandsTest, AnswersFromTheMainThreadReachTheCaller) {
  EXPECT_EQ(ok("ask_question", {{"message", "Continue?"}, {"title", "Download EPG Data"}, {"kind", "warning"}}),
            json(true));
  EXPECT_EQ(window.asked.title, "Download EPG Data");
  EXPECT_EQ(window.asked.message, "Continue?");
  EXPECT_EQ(ok("ask_question", {{"message", "Continue?"}}), json(false));
  EXPECT_EQ(window.asked.title, "KestroIPT");

  EXPECT_EQ(ok("clipboard_read_text"), json(nullptr));
  window.clipboard = "copied";
  EXPECT_EQ(ok("clipboard_read_text"), json("copied"));

  ok("exit_app", {{"code", 3}});
  EXPECT_EQ(window.exit_status, 3);
}

TEST(WindowEvents, BecomePageEventsWithPhysicalGeometry) {
  using services::window_event_message;
  EXPECT_EQ(window_event_message({WindowEventKind::Resized, {1000, 700}, {}}),
            std::make_pair(std::string_view("window-resized"), json({{"width", 1000}, {"height", 700}})));
  EXPECT_EQ(window_event_message({WindowEventKind::Moved, {}, {-5, 20}}),
            std::make_pair(std::string_view("window-moved"), json({{"x", -5}, {"y", 20}})));
  EXPECT_EQ(window_event_message({WindowEventKind::CloseRequested, {}, {}}),
            std::make_pair(std::string_view("window-close-requested"), json(nullptr)));
}

}  // namespace
}  // namespace kestro::shell
