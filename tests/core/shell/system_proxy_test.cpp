// The desktop's proxy settings through GIO, with GNOME's settings held in
// memory (the test's environment chooses that resolver and backend).
#include "core/shell/system_proxy.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace kestro::shell {
namespace {

TEST(DesktopProxy, FollowsTheDesktopsSettings) {
  GSettings* proxy = g_settings_new("org.gnome.system.proxy");
  GSettings* http = g_settings_new("org.gnome.system.proxy.http");
  g_settings_set_string(http, "host", "proxy.example");
  g_settings_set_int(http, "port", 3128);
  g_settings_set_string(proxy, "mode", "manual");
  EXPECT_EQ(desktop_proxy_for("http://panel.example:8080/"), "http://proxy.example:3128");

  g_settings_set_string(proxy, "mode", "none");
  EXPECT_EQ(desktop_proxy_for("http://panel.example:8080/"), "direct://");
  g_object_unref(http);
  g_object_unref(proxy);
}

}  // namespace
}  // namespace kestro::shell
