/*
 * Asks GDK whether fullscreen can be left to the window manager; a screen that is not X11 counts
 * as yes.
 */
#include "core/shell/linux/window_manager.h"

#include <gdk/gdkx.h>

namespace kestro::shell::linux_backend {

bool window_manager_does_fullscreen(GtkWidget* window) {
  GdkScreen* screen = gtk_widget_get_screen(window);
  if (!GDK_IS_X11_SCREEN(screen)) return true;
  return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
}

}  // namespace kestro::shell::linux_backend
