#include "core/shell/linux/uri_schemes.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "core/common/c_callback.h"
#include "core/shell/app_config.h"
#include "core/shell/content_policy.h"
#include "core/shell/embedded_assets.h"
#include "core/shell/linux/main_thread.h"

namespace kestro::shell::linux_backend {
namespace {

GInputStream* stream_of(std::string&& content) {
  auto* owned = new std::string(std::move(content));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  return stream;
}

void finish(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string&& body,
            const std::vector<std::pair<std::string, std::string>>& headers) {
  const auto length = static_cast<gint64>(body.size());
  GInputStream* stream = stream_of(std::move(body));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Once headers are set, WebKit takes the content type from them alone.
  soup_message_headers_append(soup_headers, "Content-Type", type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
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

// One bridge call on its way: the body is read first, then the command runs.
struct IpcCall {
  WebKitURISchemeRequest* request = nullptr;  // a reference held until answered
  const CommandHandler* handler = nullptr;
  GInputStream* body = nullptr;
  BridgeRequest call;
  std::size_t piece_start = 0;
};

void dispatch(IpcCall* pending) {
  if (pending->body != nullptr) g_object_unref(pending->body);
  WebKitURISchemeRequest* request = pending->request;
  const std::optional<std::string> origin = pending->call.origin;
  const CommandHandler* handler = pending->handler;
  BridgeRequest call = std::move(pending->call);
  delete pending;
  (*handler)(std::move(call), [request, origin](BridgeResponse response) {
    post_to_main([request, origin, response = std::move(response)]() mutable {
      // A refused caller gets no cross-origin permission to read anything.
      std::vector<std::pair<std::string, std::string>> cors;
      if (origin && response.status != 403) cors.emplace_back("Access-Control-Allow-Origin", *origin);
      finish(request, response.status, response.content_type(), std::move(response.body), cors);
      g_object_unref(request);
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

void read_next_piece(IpcCall* pending);
void on_piece_read(GObject* stream, GAsyncResult* result, gpointer user_data);

void on_piece_read_now(GObject* stream, GAsyncResult* result, gpointer user_data) {
  auto* pending = static_cast<IpcCall*>(user_data);
  const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
  if (keep_reading(pending, got)) {
    read_next_piece(pending);
  } else {
    dispatch(pending);
  }
}

// Large bodies are read on GIO's worker threads, a megabyte at a time, so
// the main loop (and with it the window) never waits for them.
void read_next_piece(IpcCall* pending) {
  constexpr std::size_t kPiece = 1 << 20;
  auto& body = pending->call.body;
  pending->piece_start = body.size();
  body.resize(pending->piece_start + kPiece);
  g_input_stream_read_async(pending->body, body.data() + pending->piece_start, kPiece, G_PRIORITY_DEFAULT, nullptr,
                            on_piece_read, pending);
}

void serve_ipc_call_now(WebKitURISchemeRequest* request, gpointer user_data) {
  auto* pending = new IpcCall;
  pending->request = request;
  pending->handler = static_cast<const CommandHandler*>(user_data);
  BridgeRequest& call = pending->call;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr) {
    char* decoded = g_uri_unescape_string(path[0] == '/' ? path + 1 : path, nullptr);
    if (decoded != nullptr) {
      call.command = decoded;
      g_free(decoded);
    }
  }
  if (const char* uri = webkit_uri_scheme_request_get_uri(request)) call.call_id = call_id_of(uri);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* origin = soup_message_headers_get_one(headers, "Origin")) call.origin = origin;
  }
  g_object_ref(request);
  pending->body = webkit_uri_scheme_request_get_http_body(request);
  if (pending->body == nullptr) {
    dispatch(pending);
    return;
  }
  // Most calls carry a few bytes: read those at once, the rest off the loop.
  constexpr std::size_t kFirstPiece = 64 * 1024;
  call.body.resize(kFirstPiece);
  std::size_t have = 0;
  while (true) {
    const gssize got =
        g_input_stream_read(pending->body, call.body.data() + have, kFirstPiece - have, nullptr, nullptr);
    if (got <= 0) {
      call.body.resize(have);
      dispatch(pending);
      return;
    }
    have += static_cast<std::size_t>(got);
    if (have == kFirstPiece) {
      read_next_piece(pending);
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
