/*
 * Picks the proxy for a request from environment variables, or from an installable desktop lookup
 * when none of them is set. The environment and the lookup are both passed into the choice, which
 * reads no shared state itself; the installed lookup is one process-wide object that callers fetch
 * and hand over.
 */
#include "core/net/proxy_env.h"

#include <cstdlib>

namespace kestro::net {
namespace {

// Upper case first, then lower case; an empty value counts as unset.
std::optional<std::string> either_case(const EnvLookup& env, const char* upper, const char* lower) {
  for (const char* name : {upper, lower}) {
    if (auto value = env(name); value && !value->empty()) return value;
  }
  return std::nullopt;
}

SystemProxyLookup& installed_lookup() {
  static SystemProxyLookup lookup;
  return lookup;
}

// The proxy forms the transfer library speaks; anything else goes direct.
bool usable_proxy(std::string_view proxy) {
  for (std::string_view scheme : {"http://", "https://", "socks4://", "socks4a://", "socks5://", "socks5h://"}) {
    if (proxy.starts_with(scheme) && proxy.size() > scheme.size()) return true;
  }
  return false;
}

}  // namespace

ProxyChoice choose_proxy(std::string_view scheme, const EnvLookup& env, const std::string& address,
                         const SystemProxyLookup& system) {
  ProxyChoice choice;
  // NO_PROXY alone counts too: the desktop is then not asked and the proxy stays empty.
  const bool configured = either_case(env, "HTTP_PROXY", "http_proxy") ||
                          either_case(env, "HTTPS_PROXY", "https_proxy") ||
                          either_case(env, "ALL_PROXY", "all_proxy") || either_case(env, "NO_PROXY", "no_proxy");
  if (!configured) {
    if (system && !address.empty()) {
      if (auto desktop = system(address); desktop && usable_proxy(*desktop)) choice.proxy = *desktop;
    }
    return choice;
  }
  std::optional<std::string> proxy;
  // Under CGI a request's Proxy header arrives as HTTP_PROXY, so with REQUEST_METHOD present, even
  // empty, only ALL_PROXY is left for plain http.
  if (scheme == "https") {
    proxy = either_case(env, "HTTPS_PROXY", "https_proxy");
  } else if (!env("REQUEST_METHOD")) {
    proxy = either_case(env, "HTTP_PROXY", "http_proxy");
  }
  if (!proxy) proxy = either_case(env, "ALL_PROXY", "all_proxy");
  if (proxy) choice.proxy = *proxy;
  if (auto no_proxy = either_case(env, "NO_PROXY", "no_proxy")) choice.no_proxy = *no_proxy;
  return choice;
}

void set_system_proxy_lookup(SystemProxyLookup lookup) { installed_lookup() = std::move(lookup); }

// The reference sees a later replacement, as the setter assigns to the same object.
const SystemProxyLookup& system_proxy_lookup() { return installed_lookup(); }

std::optional<std::string> process_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace kestro::net
