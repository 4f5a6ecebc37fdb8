// A stand-in tray host for the end-to-end tests: owns
// org.kde.StatusNotifierWatcher on the session bus, as a desktop panel does,
// and prints one JSON line on standard output for each thing that happens:
//   {"ready":true}                               the name is ours
//   {"item":"<bus name>","path":"<object path>"} an icon registered
// It ends when its standard input closes, so a crashed test leaves no host.
#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

struct Host {
  GMainLoop* loop = nullptr;
  std::vector<std::string> items;  // "<bus name><object path>", as watchers list them
};

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void on_call(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    // An item names either its object path (on the caller's connection) or
    // a bus name (at the usual path).
    const bool is_path = service[0] == '/';
    const std::string bus = is_path ? sender : service;
    const std::string path = is_path ? service : "/StatusNotifierItem";
    host->items.push_back(bus + path);
    g_dbus_connection_emit_signal(connection, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                  "StatusNotifierItemRegistered", g_variant_new("(s)", host->items.back().c_str()),
                                  nullptr);
    say(R"({"item":")" + bus + R"(","path":")" + path + R"("})");
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                 gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const auto& item : host->items) g_variant_builder_add(&list, "s", item.c_str());
  return g_variant_builder_end(&list);
}

}  // namespace

int main() {
  Host host;
  host.loop = g_main_loop_new(nullptr, FALSE);
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "tray host: no session bus: %s\n", error->message);
    g_error_free(error);
    g_dbus_node_info_unref(node);
    g_main_loop_unref(host.loop);
    return 1;
  }
  static const GDBusInterfaceVTable vtable = {on_call, on_get, nullptr, {}};
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, &host, nullptr,
                                    nullptr);
  g_bus_own_name_on_connection(
      bus, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, gpointer) { say(R"({"ready":true})"); },
      +[](GDBusConnection*, const gchar*, gpointer data) { g_main_loop_quit(static_cast<Host*>(data)->loop); }, &host,
      nullptr);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_channel_set_encoding(input, nullptr, nullptr);  // bytes: whatever arrives is only a sign of life
  g_io_add_watch(
      input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      +[](GIOChannel* channel, GIOCondition, gpointer data) -> gboolean {
        gchar buffer[256];
        gsize got = 0;
        if (g_io_channel_read_chars(channel, buffer, sizeof buffer, &got, nullptr) == G_IO_STATUS_NORMAL && got > 0) {
          return G_SOURCE_CONTINUE;
        }
        g_main_loop_quit(static_cast<Host*>(data)->loop);
        return G_SOURCE_REMOVE;
      },
      &host);
  g_main_loop_run(host.loop);
  g_io_channel_unref(input);
  g_object_unref(bus);
  g_dbus_node_info_unref(node);
  g_main_loop_unref(host.loop);
  return 0;
}
