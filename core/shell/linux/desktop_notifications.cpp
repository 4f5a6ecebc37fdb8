/*
 * Shows a desktop notification in two asynchronous steps: get the session bus, then call Notify on
 * it. The packed parameters travel as the first step's user data and are released there, whichever
 * way it ends. A failure in either step leaves only a warning in the log, so the caller learns
 * nothing of it.
 */
#include "core/shell/linux/desktop_notifications.h"

#include <gio/gio.h>

#include "core/common/c_callback.h"
#include "core/common/log.h"
#include "core/shell/linux/glib_owned.h"

namespace kestro::shell::linux_backend {

void send_desktop_notification(const std::string& app_name, const std::string& title, const std::string& body) {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("kestroipt"));
  // The 0 says that no earlier notification is replaced, and the -1 leaves the display time to the
  // notification service. Packing consumes both builders.
  GVariant* parameters =
      g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, "", title.c_str(), body.c_str(), &actions, &hints, -1);
  // The bus is fetched asynchronously so the main thread never waits for it.
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        // Takes over the reference added by g_variant_ref_sink below, so the early return frees
        // the parameters too.
        const OwnedVariant params(static_cast<GVariant*>(data));
        shielded("sending a notification", [&] {
          OwnedError error;
          const GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, error.out()));
          if (!bus) {
            log::warn("Notification not shown: " + message_of(error, "no session bus"));
            return;
          }
          // The pending call holds its own references, so the bus and the parameters may be
          // released when this function returns. It gives up after 5000 ms.
          g_dbus_connection_call(
              bus.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
              "org.freedesktop.Notifications", "Notify", params.get(), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
              5000, nullptr,
              +[](GObject* source, GAsyncResult* res, gpointer) {
                shielded("a notification's answer", [&] {
                  OwnedError err;
                  const OwnedVariant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, err.out()));
                  if (err) log::warn("Notification not shown: " + message_of(err));
                });
              },
              nullptr);
        });
      },
      g_variant_ref_sink(parameters));
}

}  // namespace kestro::shell::linux_backend
