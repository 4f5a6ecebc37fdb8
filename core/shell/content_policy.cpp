#include "core/shell/content_policy.h"

#include "core/shell/app_config.h"

namespace kestro::shell {

std::string content_security_policy() {
  const std::string update(config::kUpdateServerOrigin);
  const std::string app = std::string(config::kAppScheme) + ":";
  return "default-src 'self' 'unsafe-inline' 'unsafe-eval' ipc: asset: data: blob: " + app + " http: https: " + update +
         "; img-src * 'self' data: https: http: blob: asset:"
         "; media-src * 'self' data: https: http: blob: asset:"
         "; connect-src * 'self' ipc: http: https: ws: wss: " +
         update;
}

}  // namespace kestro::shell
