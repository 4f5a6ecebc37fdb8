// The desktop's proxy settings through GIO's proxy resolver (GNOME's
// settings, libproxy or the environment, as the system is set up).
#include <gio/gio.h>

#include "core/shell/linux/glib_owned.h"
#include "core/shell/system_proxy.h"

namespace kestro::shell {

using linux_backend::OwnedError;
using linux_backend::OwnedStrv;

std::optional<std::string> desktop_proxy_for(const std::string& address) {
  GProxyResolver* resolver = g_proxy_resolver_get_default();  // the default one, not ours to release
  if (resolver == nullptr) return std::nullopt;
  OwnedError error;
  OwnedStrv proxies(g_proxy_resolver_lookup(resolver, address.c_str(), nullptr, error.out()));
  if (!proxies || proxies.get()[0] == nullptr) return std::nullopt;
  return std::string(proxies.get()[0]);
}

}  // namespace kestro::shell
