// Which proxy a request uses, from the process environment: HTTP_PROXY,
// HTTPS_PROXY, ALL_PROXY and NO_PROXY in either case. HTTP_PROXY is ignored
// when REQUEST_METHOD is set (a CGI parent could otherwise inject it). When
// none of these variables is set, the desktop's proxy settings decide (as
// they do for the web view).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestro::net {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

struct ProxyChoice {
  std::string proxy;     // empty: go direct
  std::string no_proxy;  // host list handed to the transfer library as is
};

// The desktop's proxy for an address ("scheme://host[:port]/", never more),
// in the form GIO answers: "direct://", or "http://h:p", "socks5://h:p" and
// the like. Nothing when it cannot tell.
using SystemProxyLookup = std::function<std::optional<std::string>(const std::string& address)>;

// `scheme` is "http" or "https" (lower case); `address` is what `system` is
// asked about when no variable is set.
ProxyChoice choose_proxy(std::string_view scheme, const EnvLookup& env, const std::string& address = {},
                         const SystemProxyLookup& system = nullptr);

// The platform's lookup, set once at start before any request; absent (in
// tests and on platforms without one): the environment alone decides.
void set_system_proxy_lookup(SystemProxyLookup lookup);
const SystemProxyLookup& system_proxy_lookup();

// Reads the real environment.
std::optional<std::string> process_env(const char* name);

}  // namespace kestro::net
