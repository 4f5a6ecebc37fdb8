#include "core/shell/linux/uri_schemes.h"

#include <libsoup/soup.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/common/c_callback.h"
#include "core/shell/app_config.h"
#include "core/shell/content_policy.h"
#include "core/shell/embedded_assets.h"
#include "core/shell/linux/glib_owned.h"
#include "core/shell/linux/main_thread.h"

namespace kestro::shell::linux_backend {
namespace {

GObjectPtr<GInputStream> stream_of(std::string&& content) {
  // The bytes own the text from here on and free it with themselves.
  auto text = std::make_unique<std::string>(std::move(content));
  const char* data = text->data();
  const std::size_t size = text->size();
  const OwnedBytes bytes(g_bytes_new_with_free_func(
      data, size, [](gpointer p) { delete static_cast<std::string*>(p); }, text.release()));
  return GObjectPtr<GInputStream>(g_memory_input_stream_new_from_bytes(bytes.get()));
}

void finish(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string&& body,
            const std::vector<std::pair<std::string, std::string>>& headers) {
  const auto length = static_cast<gint64>(body.size());
  const GObjectPtr<GInputStream> stream = stream_of(std::move(body));
  const GObjectPtr<WebKitURISchemeResponse> owned_response(webkit_uri_scheme_response_new(stream.get(), length));
  WebKitURISchemeResponse* response = owned_response.get();
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Once headers are set, WebKit takes the content type from them alone.
  soup_message_headers_append(soup_headers, "Content-Type", type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void serve_app_file_now(WebKitURISchemeRequest* request) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  auto asset = load_asset(path);
  // Client-side routes ("/live-tv") answer with the entry page.
  if (!asset && path.find('.') == std::string::npos) asset = load_asset("/index.html");
  if (!asset) {
    finish(request, 404, "text/plain", "Not found: " + path, {});
    return;
  }
  std::vector<std::pair<std::string, std::string>> headers;
  if (asset->mime_type == "text/html") headers.emplace_back("Content-Security-Policy", content_security_policy());
  finish(request, 200, asset->mime_type, std::move(asset->content), headers);
}

// The request's reference, in a form a std::function can hold (a copy takes
// a reference of its own). Wherever a holder ends, its reference is dropped
// on the main thread: WebKit's objects are not finalized on a worker.
class RequestRef {
 public:
  explicit RequestRef(WebKitURISchemeRequest* request) : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  RequestRef(const RequestRef& other) : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(other.request_))) {}
  RequestRef& operator=(const RequestRef&) = delete;
  RequestRef(RequestRef&& other) noexcept : request_(std::exchange(other.request_, nullptr)) {}
  RequestRef& operator=(RequestRef&&) = delete;
  ~RequestRef() {
    if (request_ == nullptr) return;
    g_idle_add(
        +[](gpointer object) -> gboolean {
          g_object_unref(object);
          return G_SOURCE_REMOVE;
        },
        request_);
  }
  WebKitURISchemeRequest* get() const { return request_; }

 private:
  WebKitURISchemeRequest* request_;
};

// One bridge call on its way: the body is read first, then the command runs.
struct IpcCall {
  RequestRef request;  // held until answered
  const CommandHandler* handler = nullptr;
  GObjectPtr<GInputStream> body{};
  BridgeRequest call{};
  std::size_t piece_start = 0;
};

void dispatch(std::unique_ptr<IpcCall> pending) {
  pending->body.reset();
  const std::optional<std::string> origin = pending->call.origin;
  (*pending->handler)(
      std::move(pending->call), [request = std::move(pending->request), origin](BridgeResponse response) mutable {
        post_to_main([request = std::move(request), origin, response = std::move(response)]() mutable {
          // A refused caller gets no cross-origin permission to read anything.
          std::vector<std::pair<std::string, std::string>> cors;
          if (origin && response.status != 403) cors.emplace_back("Access-Control-Allow-Origin", *origin);
          finish(request.get(), response.status, response.content_type(), std::move(response.body), cors);
        });
      });
}

// Adds what a read gave; false once the body is complete or over the limit
// (at most kMaxRequestBody + 1 bytes are held, so an oversized body is
// detected without holding all of it).
bool keep_reading(IpcCall* pending, gssize got) {
  auto& call = pending->call;
  call.body.resize(pending->piece_start + (got > 0 ? static_cast<std::size_t>(got) : 0));
  if (got <= 0) return false;
  if (call.body.size() > kMaxRequestBody) {
    call.body_too_large = true;
    call.body.clear();
    return false;
  }
  return true;
}

void read_next_piece(std::unique_ptr<IpcCall> pending);
void on_piece_read(GObject* stream, GAsyncResult* result, gpointer user_data);

void on_piece_read_now(GObject* stream, GAsyncResult* result, gpointer user_data) {
  std::unique_ptr<IpcCall> pending(static_cast<IpcCall*>(user_data));
  const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
  if (keep_reading(pending.get(), got)) {
    read_next_piece(std::move(pending));
  } else {
    dispatch(std::move(pending));
  }
}

// Large bodies are read on GIO's worker threads, a megabyte at a time, so
// the main loop (and with it the window) never waits for them.
void read_next_piece(std::unique_ptr<IpcCall> pending) {
  constexpr std::size_t kPiece = 1 << 20;
  auto& body = pending->call.body;
  pending->piece_start = body.size();
  body.resize(pending->piece_start + kPiece);
  GInputStream* stream = pending->body.get();
  char* into = body.data() + pending->piece_start;
  // The read's callback takes the call back over.
  g_input_stream_read_async(stream, into, kPiece, G_PRIORITY_DEFAULT, nullptr, on_piece_read, pending.release());
}

void serve_ipc_call_now(WebKitURISchemeRequest* request, gpointer user_data) {
  auto pending = std::make_unique<IpcCall>(IpcCall{RequestRef(request)});
  pending->handler = static_cast<const CommandHandler*>(user_data);
  BridgeRequest& call = pending->call;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr) {
    const OwnedChars decoded(g_uri_unescape_string(path[0] == '/' ? path + 1 : path, nullptr));
    if (decoded) call.command = decoded.get();
  }
  if (const char* uri = webkit_uri_scheme_request_get_uri(request)) call.call_id = call_id_of(uri);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* origin = soup_message_headers_get_one(headers, "Origin")) call.origin = origin;
  }
  pending->body = GObjectPtr<GInputStream>(webkit_uri_scheme_request_get_http_body(request));
  if (!pending->body) {
    dispatch(std::move(pending));
    return;
  }
  // Most calls carry a few bytes: read those at once, the rest off the loop.
  constexpr std::size_t kFirstPiece = 64 * 1024;
  call.body.resize(kFirstPiece);
  std::size_t have = 0;
  while (true) {
    const gssize got =
        g_input_stream_read(pending->body.get(), call.body.data() + have, kFirstPiece - have, nullptr, nullptr);
    if (got <= 0) {
      call.body.resize(have);
      dispatch(std::move(pending));
      return;
    }
    have += static_cast<std::size_t>(got);
    if (have == kFirstPiece) {
      read_next_piece(std::move(pending));
      return;
    }
  }
}

// WebKit and GIO call these from C.
void serve_app_file(WebKitURISchemeRequest* request, gpointer) {
  shielded("serving an interface file", [&] { serve_app_file_now(request); });
}

void serve_ipc_call(WebKitURISchemeRequest* request, gpointer user_data) {
  shielded("a bridge call", [&] { serve_ipc_call_now(request, user_data); });
}

void on_piece_read(GObject* stream, GAsyncResult* result, gpointer user_data) {
  shielded("reading a bridge call", [&] { on_piece_read_now(stream, result, user_data); });
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  const std::string scheme(config::kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_app_file, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void register_ipc_scheme(WebKitWebContext* context, const CommandHandler* handler) {
  const std::string scheme(config::kIpcScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_ipc_call, const_cast<CommandHandler*>(handler),
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace kestro::shell::linux_backend
