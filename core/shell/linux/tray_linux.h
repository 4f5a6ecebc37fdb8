#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/shell/platform.h"

namespace kestro::shell::linux_backend {

// The tray icon through AppIndicator. With no tray host the icon is simply
// not shown; the application runs on. AppIndicator hosts open the menu on a
// left click and report no click of their own, so the window toggle is bound
// to the host's secondary activation (middle click) instead.
class Tray {
 public:
  Tray(const std::vector<TrayItem>& items, std::function<void(const TrayEvent&)> on_event);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // A tray host (a StatusNotifierWatcher on the session bus) shows the icon.
  bool shown() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kestro::shell::linux_backend
