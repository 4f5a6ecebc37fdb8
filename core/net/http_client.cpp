// The HTTP client facility on libcurl. Redirects are followed here, hop by
// hop, rather than by libcurl: each hop is checked for its scheme (http and
// https only) and gets the proxy its own scheme calls for. A redirect's own
// body is never read: the hop ends as soon as its body begins.
#include "core/net/http_client.h"

#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "core/common/cancel.h"
#include "core/common/log.h"
#include "core/common/text.h"
#include "core/net/curl_handle.h"
#include "core/net/proxy_env.h"

namespace kestro::net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAnnouncedEncodings = "gzip, br, deflate";
constexpr long kNoConnectLimitMs = 24L * 60 * 60 * 1000;
constexpr long kReceiveBuffer = 256L * 1024;
constexpr const char* kControlCharacters = "invalid address: it contains line breaks or other control characters";
// A profile without a total limit still waits only so long for an answer to
// begin; once the head is there, the stall limit watches the body.
constexpr auto kHeadWaitWithoutTotal = std::chrono::seconds(300);

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

bool has_header(const Headers& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const Header& h) { return iequals(h.first, name); });
}

bool asks_identity(const Headers& headers) {
  return std::any_of(headers.begin(), headers.end(), [](const Header& h) {
    return iequals(h.first, "Accept-Encoding") && iequals(trim(h.second), "identity");
  });
}

// Lower-case scheme of an absolute http(s) address, or empty.
std::string http_scheme_of(std::string_view url) {
  CurlUrl parsed;
  if (parsed.get() == nullptr) return {};
  if (curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return {};
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr) return {};
  std::string result(scheme);
  curl_free(scheme);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return (result == "http" || result == "https") ? result : std::string();
}

// What the desktop's proxy settings are asked about: scheme, host and port,
// never the path or query (a panel's address holds the password).
std::string proxy_lookup_address(const std::string& url) {
  if (!system_proxy_lookup()) return {};
  CurlUrl parsed;
  if (parsed.get() == nullptr || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  std::string address;
  for (auto [part, before] :
       {std::pair{CURLUPART_SCHEME, ""}, std::pair{CURLUPART_HOST, "://"}, std::pair{CURLUPART_PORT, ":"}}) {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), part, &text, 0) != CURLUE_OK || text == nullptr) continue;
    address += std::string(before) + text;
    curl_free(text);
  }
  return address + "/";
}

// A redirect's Location resolved against the address that answered it. The
// hop ends before libcurl would work it out itself (its body is not read).
std::optional<std::string> redirect_target(const std::string& url, const Headers& headers) {
  std::optional<std::string> location;
  for (const auto& [name, value] : headers) {
    if (iequals(name, "Location")) location = value;
  }
  if (!location || location->empty()) return std::nullopt;
  CurlUrl resolved;
  if (resolved.get() == nullptr || curl_url_set(resolved.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_set(resolved.get(), CURLUPART_URL, location->c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  char* text = nullptr;
  if (curl_url_get(resolved.get(), CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string target(text);
  curl_free(text);
  return target;
}

// Error texts never carry the address: a panel's address holds the password.
std::string scrub(std::string text, const std::string& url) {
  if (url.empty()) return text;
  for (auto pos = text.find(url); pos != std::string::npos; pos = text.find(url, pos)) {
    text.replace(pos, url.size(), "<address>");
  }
  return text;
}

void init_library() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one hop of a transfer has seen so far.
struct HopState {
  const StreamCallbacks* callbacks = nullptr;
  std::optional<std::string> failure;  // why a callback ended the transfer
  std::string url;
  long status = 0;
  Headers headers;
  bool redirect = false;
  bool final_head = false;
  bool aborted = false;
  ResponseHead head;
  std::optional<std::uint64_t> body_limit;  // absent for a HEAD: its length is the GET's
  std::uint64_t received = 0;               // body bytes handed on, decoded
  std::optional<std::chrono::seconds> stall;
  Clock::time_point last_data{};  // the head's arrival, then the latest body bytes
  std::optional<Clock::time_point> head_deadline;
};

std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024;
  if (bytes != 0 && bytes % (kKiB * kKiB * kKiB) == 0) return std::to_string(bytes / (kKiB * kKiB * kKiB)) + " GiB";
  if (bytes != 0 && bytes % (kKiB * kKiB) == 0) return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
  if (bytes != 0 && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::optional<std::int64_t> parse_length(const Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (!iequals(name, "Content-Length")) continue;
    char* end = nullptr;
    const long long n = std::strtoll(value.c_str(), &end, 10);
    if (end != value.c_str() && *end == '\0' && n >= 0) return n;
  }
  return std::nullopt;
}

// libcurl calls these from C: nothing may be thrown through it. A callback
// that throws (memory exhausted, a consumer's own error) ends the transfer
// with that reason instead.
template <class Body>
auto guarded(HopState& hop, decltype(std::declval<Body>()()) stop, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    hop.failure = "out of memory";
  } catch (const std::exception& e) {
    hop.failure = e.what();
  } catch (...) {
    hop.failure = "unexpected failure";
  }
  hop.aborted = true;
  return stop;
}

size_t header_line(HopState& hop, char* data, size_t total) {
  std::string_view line(data, total);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response begins (1xx, a redirect hop or the final one).
    hop.headers.clear();
    hop.status = 0;
    const auto space = line.find(' ');
    if (space != std::string_view::npos)
      hop.status = std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
    return total;
  }
  if (hop.final_head) return total;  // trailers after a chunked body
  if (trim(line).empty()) {
    if (hop.status < 200) return total;  // interim answer; the real one follows
    const bool moved =
        hop.status >= 300 && hop.status < 400 && hop.status != 304 && has_header(hop.headers, "Location");
    if (moved) {
      hop.redirect = true;
      return total;
    }
    hop.final_head = true;
    hop.last_data = Clock::now();
    hop.head.status = hop.status;
    hop.head.headers = hop.headers;
    hop.head.effective_url = hop.url;
    hop.head.content_length = parse_length(hop.headers);
    // An announced length already past the limit ends the exchange before
    // its body (a compressed body's length says nothing of its decoded size).
    if (hop.body_limit && hop.head.content_length &&
        static_cast<std::uint64_t>(*hop.head.content_length) > *hop.body_limit &&
        !has_header(hop.headers, "Content-Encoding")) {
      hop.failure = answer_too_large(*hop.body_limit);
      hop.aborted = true;
      return 0;
    }
    if (hop.callbacks->on_head && !hop.callbacks->on_head(hop.head)) {
      hop.aborted = true;
      return 0;
    }
    return total;
  }
  const auto colon = line.find(':');
  if (colon != std::string_view::npos) {
    hop.headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  return total;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& hop = *static_cast<HopState*>(user);
  return guarded(hop, size_t{0}, [&] { return header_line(hop, data, size * count); });
}

size_t body_chunk(HopState& hop, char* data, size_t total) {
  // A redirect's own body is not wanted: the hop ends here (run() follows the
  // location), so a body that never ends cannot hold the transfer.
  if (hop.redirect) return 0;
  if (!hop.final_head) return total;
  hop.last_data = Clock::now();
  hop.received += total;
  if (hop.body_limit && hop.received > *hop.body_limit) {
    hop.failure = answer_too_large(*hop.body_limit);
    hop.aborted = true;
    return 0;
  }
  if (hop.callbacks->on_chunk && !hop.callbacks->on_chunk(std::string_view(data, total))) {
    hop.aborted = true;
    return 0;
  }
  return total;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& hop = *static_cast<HopState*>(user);
  return guarded(hop, size_t{0}, [&] { return body_chunk(hop, data, size * count); });
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& hop = *static_cast<HopState*>(user);
  return guarded(hop, 1, [&] {
    // The page gave up on the call this transfer serves.
    if (cancel_requested()) {
      hop.failure = "cancelled";
      hop.aborted = true;
      return 1;
    }
    if (hop.callbacks->keep_going && !hop.callbacks->keep_going()) {
      hop.aborted = true;
      return 1;
    }
    const auto now = Clock::now();
    if (!hop.final_head && !hop.redirect && hop.head_deadline && now > *hop.head_deadline) {
      hop.failure = "no answer within " + std::to_string(kHeadWaitWithoutTotal.count()) + " seconds";
      hop.aborted = true;
      return 1;
    }
    // The stall rule watches the body only: a server may take its time (up
    // to the total limit) to begin answering a large request.
    if (hop.final_head && hop.stall && now - hop.last_data > *hop.stall) {
      hop.failure = "Operation too slow: no data received for " + std::to_string(hop.stall->count()) + " seconds";
      hop.aborted = true;
      return 1;
    }
    return 0;
  });
}

// Every new connection of a transfer whose caller vets addresses: the
// address is the resolved one, so a name or a numeric form cannot hide it.
curl_socket_t open_vetted_socket(void* user, curlsocktype, struct curl_sockaddr* address) {
  auto& hop = *static_cast<HopState*>(user);
  const bool allowed = guarded(hop, false, [&] { return hop.callbacks->allow_connection(address->addr); });
  if (!allowed) {
    if (!hop.failure) hop.failure = "refused: that address may not be reached from here";
    hop.aborted = true;
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// libcurl's share interface wants a lock per data kind.
struct ShareLocks {
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes;
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ShareLocks*>(user)->mutexes[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<ShareLocks*>(user)->mutexes[data].unlock(); }
};

class CurlClient final : public HttpClient {
 public:
  explicit CurlClient(Profile profile, bool shared) : settings_(settings_of(profile)), shared_(shared) {
    if (shared_) {
      share_ = curl_share_init();
      if (share_ != nullptr) {
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &ShareLocks::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &ShareLocks::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, &locks_);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
      }
    }
  }
  ~CurlClient() override {
    idle_.clear();
    if (share_ != nullptr) curl_share_cleanup(share_);
  }

  bool ready() {
    if (shared_ && share_ == nullptr) return false;
    auto handle = take_handle();
    if (!handle) return false;
    give_back(std::move(handle));
    return true;
  }

  Result<Response> get(const Request& request) override {
    Response response;
    StreamCallbacks callbacks;
    callbacks.on_chunk = [&response](std::string_view chunk) {
      response.body.append(chunk);
      return true;
    };
    auto head = stream(request, callbacks);
    if (!head) return Error{head.error()};
    response.head = std::move(head.value());
    return response;
  }

  Result<ResponseHead> stream(const Request& request, const StreamCallbacks& callbacks) override {
    CurlHandle handle = take_handle();
    if (!handle) return fail("failed to initialise the transfer");
    auto result = run(handle, request, callbacks);
    give_back(std::move(handle));
    return result;
  }

 private:
  CurlHandle take_handle() {
    {
      std::lock_guard lock(pool_mutex_);
      if (!idle_.empty()) {
        CurlHandle handle = std::move(idle_.back());
        idle_.pop_back();
        return handle;
      }
    }
    CurlHandle handle;
    if (handle && share_ != nullptr && curl_easy_setopt(handle.get(), CURLOPT_SHARE, share_) != CURLE_OK) {
      return CurlHandle(nullptr);
    }
    // Set once: libcurl refuses a new buffer size on a handle whose last
    // transfer was cut short (its buffer is still allocated), which made
    // every later request on that handle fail.
    if (handle && curl_easy_setopt(handle.get(), CURLOPT_BUFFERSIZE, kReceiveBuffer) != CURLE_OK) {
      return CurlHandle(nullptr);
    }
    return handle;
  }

  void give_back(CurlHandle handle) {
    std::lock_guard lock(pool_mutex_);
    idle_.push_back(std::move(handle));
  }

  Result<ResponseHead> run(CurlHandle& handle, const Request& request, const StreamCallbacks& callbacks) {
    const auto total = request.total_timeout ? request.total_timeout : settings_.total_timeout;
    const auto deadline = total ? std::optional(Clock::now() + *total) : std::nullopt;
    auto encoded = encode_request_address(request.url);
    if (!encoded) return fail(kControlCharacters);
    std::string url = std::move(*encoded);
    for (int redirects = 0;; ++redirects) {
      const std::string scheme = http_scheme_of(url);
      if (scheme.empty()) return fail("unsupported address: only http and https can be fetched");
      long timeout_ms = 0;
      if (deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        if (left <= 0) return fail("operation timed out");
        timeout_ms = static_cast<long>(std::min<long long>(left, LONG_MAX));
      }
      HopState hop;
      hop.callbacks = &callbacks;
      hop.url = url;
      if (!request.head) hop.body_limit = request.body_limit ? request.body_limit : settings_.body_limit;
      hop.stall = request.stall_timeout ? request.stall_timeout : settings_.stall_timeout;
      if (!deadline) hop.head_deadline = Clock::now() + kHeadWaitWithoutTotal;
      char error_text[CURL_ERROR_SIZE] = {0};
      CurlHeaderList header_list;
      if (!configure(handle, request, url, scheme, timeout_ms, hop, error_text, header_list)) {
        return fail("failed to configure the transfer");
      }
      const CURLcode code = curl_easy_perform(handle.get());
      if (hop.aborted) return fail(hop.failure.value_or("aborted"));
      // A redirect hop ends at its first body byte (a write error here).
      const bool cut_redirect = hop.redirect && code == CURLE_WRITE_ERROR;
      if (code != CURLE_OK && !cut_redirect) {
        std::string text = error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code);
        return fail(scrub(scrub(std::move(text), url), request.url));
      }
      if (!hop.redirect) {
        if (!hop.final_head) return fail("no response received");
        return hop.head;
      }
      if (redirects >= settings_.redirect_limit) {
        return fail("too many redirects (more than " + std::to_string(settings_.redirect_limit) + ")");
      }
      const auto next = redirect_target(url, hop.headers);
      if (!next) return fail("redirect without a usable location");
      encoded = encode_request_address(*next);
      if (!encoded) return fail(kControlCharacters);
      url = std::move(*encoded);
    }
  }

  bool configure(CurlHandle& handle, const Request& request, const std::string& url, const std::string& scheme,
                 long timeout_ms, HopState& hop, char* error_text, CurlHeaderList& header_list) {
    // Every option is set on every hop, so a handle taken from the pool
    // carries nothing over from its previous request except its connections.
    CURL* h = handle.get();
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(h, option, value) == CURLE_OK; };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_ERRORBUFFER, error_text);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_TCP_NODELAY, settings_.no_delay ? 1L : 0L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_MAXAGE_CONN, 90L);
    if (settings_.idle_connections_per_host)
      set(CURLOPT_MAXCONNECTS, static_cast<long>(*settings_.idle_connections_per_host));
    // libcurl's own default connect limit is 300 s; a profile without one waits as long as the system does.
    set(CURLOPT_CONNECTTIMEOUT_MS,
        settings_.connect_timeout ? static_cast<long>(settings_.connect_timeout->count()) : kNoConnectLimitMs);
    set(CURLOPT_TIMEOUT_MS, timeout_ms);
    // The stall rule is on_progress's: libcurl's low-speed limit would also
    // count the wait for the head.
    set(CURLOPT_LOW_SPEED_LIMIT, 0L);
    set(CURLOPT_LOW_SPEED_TIME, 0L);
    if (request.head) {
      set(CURLOPT_NOBODY, 1L);
    } else {
      set(CURLOPT_NOBODY, 0L);
      set(CURLOPT_HTTPGET, 1L);
    }

    // Decoding stays on whatever is announced, except where the request asks
    // for "identity": then the bytes are taken as they come, so a compressed
    // answer cannot grow in memory past what was received. A Range request
    // goes without an automatic Accept-Encoding (the bytes must match the range).
    const bool identity = asks_identity(settings_.fixed_headers) || asks_identity(request.headers);
    set(CURLOPT_ACCEPT_ENCODING, identity ? nullptr : kAnnouncedEncodings);
    set(CURLOPT_HTTP_CONTENT_DECODING, identity ? 0L : 1L);
    set(CURLOPT_USERAGENT, settings_.user_agent ? settings_.user_agent->c_str() : nullptr);
    bool appended = true;
    for (const auto& [name, value] : settings_.fixed_headers) appended &= header_list.append(name + ": " + value);
    for (const auto& [name, value] : request.headers) appended &= header_list.append(name + ": " + value);
    if (has_header(request.headers, "Range") && !has_header(settings_.fixed_headers, "Accept-Encoding") &&
        !has_header(request.headers, "Accept-Encoding")) {
      appended &= header_list.append("Accept-Encoding:");
    }
    if (!appended) return false;
    set(CURLOPT_HTTPHEADER, header_list.get());

    const ProxyChoice proxy = choose_proxy(scheme, process_env, proxy_lookup_address(url), system_proxy_lookup());
    set(CURLOPT_PROXY, proxy.proxy.c_str());  // empty: direct, and libcurl reads no variables itself
    set(CURLOPT_NOPROXY, proxy.no_proxy.c_str());

    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, &hop);
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, &hop);
    set(CURLOPT_NOPROGRESS, 0L);  // also how a cancelled call is noticed
    set(CURLOPT_XFERINFOFUNCTION, &on_progress);
    set(CURLOPT_XFERINFODATA, &hop);
    if (hop.callbacks->allow_connection) {
      set(CURLOPT_OPENSOCKETFUNCTION, &open_vetted_socket);
      set(CURLOPT_OPENSOCKETDATA, &hop);
    } else {
      set(CURLOPT_OPENSOCKETFUNCTION, static_cast<curl_opensocket_callback>(nullptr));
      set(CURLOPT_OPENSOCKETDATA, static_cast<void*>(nullptr));
    }
    return ok;
  }

  const ProfileSettings& settings_;
  const bool shared_;
  ShareLocks locks_;
  CURLSH* share_ = nullptr;
  std::mutex pool_mutex_;
  std::vector<CurlHandle> idle_;
};

}  // namespace

std::string answer_too_large(std::uint64_t limit) {
  return "answer too large: more than " + size_text(limit) + " once decoded";
}

std::optional<std::string> ResponseHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

bool is_http_url(std::string_view url) {
  const auto encoded = encode_request_address(url);
  return encoded && !http_scheme_of(*encoded).empty();
}

Result<std::unique_ptr<HttpClient>> HttpClient::create(Profile profile) {
  init_library();
  auto client = std::make_unique<CurlClient>(profile, profile == Profile::SharedRelay);
  if (!client->ready()) return fail("the transfer library could not be initialised");
  return std::unique_ptr<HttpClient>(std::move(client));
}

HttpClient& shared_relay_client() {
  static HttpClient* client = [] {
    auto created = HttpClient::create(Profile::SharedRelay);
    if (!created) {
      log::warn("Failed to create global HTTP client");
      std::exit(1);
    }
    return created.value().release();  // lives until the process ends
  }();
  return *client;
}

}  // namespace kestro::net
