/*
 * Defers a closure to GLib's default main context as a one-shot idle source, so `work` runs later
 * from the loop.
 */
#include "core/shell/linux/main_thread.h"

#include <glib.h>

#include "core/common/c_callback.h"

namespace kestro::shell::linux_backend {

void post_to_main(std::function<void()> work) {
  // GLib carries one untyped pointer, so the closure moves to the heap; the destroy notify deletes
  // it once the source is removed.
  auto* heap = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        shielded("main-thread work", [data] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace kestro::shell::linux_backend
