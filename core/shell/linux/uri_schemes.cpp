#include "core/shell/linux/uri_schemes.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "core/shell/app_config.h"
#include "core/shell/content_policy.h"
#include "core/shell/embedded_assets.h"
#include "core/shell/linux/main_thread.h"

namespace kestro::shell::linux_backend {
namespace {

GInputStream* stream_of(std::string&& content) {
  auto* owned = new std::string(std::move(content));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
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

void serve_app_file(WebKitURISchemeRequest* request, gpointer) {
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

// Reads at most kMaxRequestBody + 1 bytes so that an oversized body is
// detected without holding all of it.
void read_body(WebKitURISchemeRequest* request, BridgeRequest& out) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return;
  char buffer[64 * 1024];
  while (true) {
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    out.body.append(buffer, static_cast<std::size_t>(n));
    if (out.body.size() > kMaxRequestBody) {
      out.body_too_large = true;
      out.body.clear();
      break;
    }
  }
  g_object_unref(stream);
}

void serve_ipc_call(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* handler = static_cast<const CommandHandler*>(user_data);
  BridgeRequest call;
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr) {
    char* decoded = g_uri_unescape_string(path[0] == '/' ? path + 1 : path, nullptr);
    if (decoded != nullptr) {
      call.command = decoded;
      g_free(decoded);
    }
  }
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* origin = soup_message_headers_get_one(headers, "Origin")) call.origin = origin;
  }
  read_body(request, call);
  const std::optional<std::string> origin = call.origin;

  g_object_ref(request);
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
