// The web view's two custom schemes: "app" serves the embedded interface,
// "ipc" carries command calls from the page to the bridge.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "core/shell/bridge.h"

namespace kestro::shell::linux_backend {

using CommandHandler = std::function<void(BridgeRequest, Bridge::Respond)>;

void register_app_scheme(WebKitWebContext* context);
// `handler` must outlive the web context.
void register_ipc_scheme(WebKitWebContext* context, const CommandHandler* handler);

}  // namespace kestro::shell::linux_backend
