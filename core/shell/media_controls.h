// The desktop's media controls: the media keys, the desktop's media widget
// and Bluetooth remotes see what plays in the window and control it. MPRIS 2
// on the session bus on Linux (linux/mpris_linux.cpp); nothing elsewhere
// (media_controls_none.cpp).
#pragma once

#include <functional>
#include <memory>

#include "core/shell/services/media_session.h"

namespace kestro::shell {

class MediaControls {
 public:
  virtual ~MediaControls() = default;
  // Main thread: what plays now (the page's latest update).
  virtual void publish(const NowPlaying& now) = 0;
};

// Main thread. `on_action` runs on the main thread for each request of the
// desktop. Without a session bus the controls stay silent and the
// application runs as before.
std::unique_ptr<MediaControls> make_media_controls(std::function<void(MediaAction)> on_action);

}  // namespace kestro::shell
