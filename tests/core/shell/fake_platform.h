// The one stand-in for the desktop platform in the core's tests: it records
// what the core asked of the window and answers with what a test sets.
// Posted work runs on a thread of its own, standing in for the main loop, so
// a command that waits for the main thread really waits for another thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/shell/platform.h"

namespace kestro::shell::testing {

class FakePlatform final : public Platform {
 public:
  Status build(const ShellOptions&, ShellHandlers) override { return ok_status(); }
  void run() override {}
  void post_to_main(std::function<void()> work) override { std::thread(std::move(work)).detach(); }
  void emit_to_page(std::string, std::string) override {}

  void show_window() override { visible = true, calls += "show "; }
  void hide_window() override { visible = false, calls += "hide "; }
  void focus_window() override { calls += "focus "; }
  bool window_visible() const override { return visible; }

  double scale_factor() const override { return scale; }
  WindowSize inner_size() const override { return inner; }
  WindowSize outer_size() const override { return outer; }
  WindowPosition outer_position() const override { return position; }
  void set_inner_size(WindowSize logical) override { set_size = logical; }
  void set_outer_position(WindowPosition logical) override { set_position = logical; }
  void minimize() override { minimized = true; }
  void unminimize() override { minimized = false; }
  bool is_minimized() const override { return minimized; }
  void set_fullscreen(bool on) override { fullscreen = on; }
  bool is_fullscreen() const override { return fullscreen; }
  void set_always_on_top(bool on) override { on_top = on; }
  bool is_always_on_top() const override { return on_top; }
  void set_close_guard(bool on) override { close_guard = on; }
  void close_window() override { calls += "close "; }
  void keep_window_open() override { calls += "keep "; }
  void quit_after_page(std::function<void()> end) override {
    calls += "quit ";
    quit_end = std::move(end);
  }
  void quit_ready() override { calls += "quit-ready "; }
  void set_hide_on_close(bool on) override { hide_on_close = on; }

  void write_clipboard_text(const std::string& text) override { clipboard = text; }
  void read_clipboard_text(std::function<void(std::optional<std::string>)> done) override { done(clipboard); }
  void ask_question(const QuestionDialog& dialog, std::function<void(bool)> done) override {
    asked = dialog;
    done(answer_yes);
  }
  void show_notification(const std::string& title, const std::string& body) override { notified = {title, body}; }
  bool notifications_permitted() const override { return permitted; }
  void open_address(const std::string& address, std::function<void(Status)> done) override {
    opened = address;
    done(open_result);
  }

  void request_exit(int status) override { exit_requested = status; }
  int exit_status() const override { return exit_requested.value_or(0); }

  // What the window shows and answers.
  bool visible = true;
  double scale = 1.0;
  WindowSize inner;
  WindowSize outer;
  WindowPosition position;
  bool minimized = false;
  bool fullscreen = false;
  bool on_top = false;
  bool close_guard = false;
  std::function<void()> quit_end;
  bool hide_on_close = false;
  std::optional<std::string> clipboard;
  bool answer_yes = false;
  bool permitted = true;
  Status open_result = ok_status();

  // What the core asked of it.
  std::string calls;  // show, hide, focus, close, keep, in order
  WindowSize set_size;
  WindowPosition set_position;
  QuestionDialog asked;
  std::optional<std::pair<std::string, std::string>> notified;
  std::optional<std::string> opened;
  std::optional<int> exit_requested;
};

}  // namespace kestro::shell::testing
