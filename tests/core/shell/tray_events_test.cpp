/*
 * Runs tables of cases against the tray logic. The first table feeds event sequences to
 * handle_tray_event and compares the window's call log, its final visibility and whether the quit
 * callback ran. The second checks which CloseAction follows from three flags.
 */
#include "core/shell/tray_events.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace kestro::shell {
namespace {

TEST(TrayEvents, ActOnTheMainWindow) {
  struct Case {
    const char* name;
    bool visible_before;
    std::vector<TrayEvent> events;
    std::string calls;
    bool visible_after;
    bool quit;
  };
  const std::vector<Case> cases = {
      {"show while visible brings it to the front",
       true,
       {{TrayEventKind::MenuItem, "show"}},
       "show focus ",
       true,
       false},
      {"show while hidden", false, {{TrayEventKind::MenuItem, "show"}}, "show focus ", true, false},
      {"two clicks hide and show again",
       true,
       {{TrayEventKind::LeftClick, ""}, {TrayEventKind::LeftClick, ""}},
       "hide show focus ",
       true,
       false},
      {"quit ends the process", true, {{TrayEventKind::MenuItem, "quit"}}, "", true, true},
      {"other events are ignored",
       true,
       {{TrayEventKind::Other, ""}, {TrayEventKind::MenuItem, "about"}},
       "",
       true,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each row keeps one row's calls and visibility out of the next.
    testing::FakePlatform window;
    window.visible = c.visible_before;
    bool quit = false;
    // State carries over between the events of a row: with a visible window the first click hides
    // it, the second finds it hidden, and the log reads "hide show focus ". The callback only sets
    // a flag, so a quit row doesn't end the test.
    for (const auto& event : c.events) handle_tray_event(event, window, [&] { quit = true; });
    EXPECT_EQ(window.calls, c.calls);
    EXPECT_EQ(window.visible, c.visible_after);
    EXPECT_EQ(quit, c.quit);
  }
}

TEST(TrayEvents, TheCloseButtonHidesToTheTrayOnlyWhenAHostShowsIt) {
  struct Case {
    bool hide_on_close, tray_shown, close_guard;
    CloseAction action;
  };
  const Case cases[] = {
      {true, true, false, CloseAction::HideToTray},
      {true, true, true, CloseAction::HideToTray},  // hiding keeps the page alive: no need to ask it
      {true, false, false, CloseAction::Close},     // no host: no way back, so it closes as before
      {true, false, true, CloseAction::AskPage},
      {false, true, false, CloseAction::Close},
      {false, true, true, CloseAction::AskPage},
  };
  for (const auto& c : cases) {
    // gtest prints the flags as words run together, such as truefalsetrue.
    SCOPED_TRACE(::testing::Message() << c.hide_on_close << c.tray_shown << c.close_guard);
    EXPECT_EQ(close_action(c.hide_on_close, c.tray_shown, c.close_guard), c.action);
  }
}

}  // namespace
}  // namespace kestro::shell
