// What the running window manager does for us. Kept apart because the X11
// headers define names (Status, None…) that clash with the core's.
#pragma once

#include <gtk/gtk.h>

namespace kestro::shell::linux_backend {

// True when the window manager handles fullscreen requests: always on
// Wayland; on X11 when it announces _NET_WM_STATE_FULLSCREEN.
bool window_manager_does_fullscreen(GtkWidget* window);

}  // namespace kestro::shell::linux_backend
