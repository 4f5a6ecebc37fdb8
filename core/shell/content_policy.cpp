/*
 * Builds the page's Content-Security-Policy from fixed sources, the application's scheme and the
 * configured update server.
 */
#include "core/shell/content_policy.h"

#include "core/net/update_source.h"
#include "core/shell/app_config.h"

namespace kestro::shell {

std::string content_security_policy() {
  // The update server, allowed by name (core/net/update_source.h).
  const std::string update = net::configured_update_source().server;
  const std::string app = std::string(config::kAppScheme) + ":";
  // The update server is named twice because connect-src replaces default-src for connections
  // instead of adding to it.
  return "default-src 'self' 'unsafe-inline' 'unsafe-eval' ipc: asset: data: blob: " + app + " http: https: " + update +
         "; img-src * 'self' data: https: http: blob: asset:"
         "; media-src * 'self' data: https: http: blob: asset:"
         "; connect-src * 'self' ipc: http: https: ws: wss: " +
         update;
}

}  // namespace kestro::shell
