// Which proxy a request uses, from the process environment: HTTP_PROXY,
// HTTPS_PROXY, ALL_PROXY and NO_PROXY in either case. HTTP_PROXY is ignored
// when REQUEST_METHOD is set (a CGI parent could otherwise inject it).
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

// `scheme` is "http" or "https" (lower case).
ProxyChoice choose_proxy(std::string_view scheme, const EnvLookup& env);

// Reads the real environment.
std::optional<std::string> process_env(const char* name);

}  // namespace kestro::net
