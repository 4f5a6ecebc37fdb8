// Desktop notifications through the freedesktop notification service on the
// session bus. Fire and forget: a missing service is logged, not reported.
#pragma once

#include <string>

namespace kestro::shell::linux_backend {

// Main thread.
void send_desktop_notification(const std::string& app_name, const std::string& title, const std::string& body);

}  // namespace kestro::shell::linux_backend
