// The Linux backend: GTK 3 window, WebKitGTK web view, AppIndicator tray.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/shell/app_config.h"
#include "core/shell/folders.h"
#include "core/shell/linux/gobject_ptr.h"
#include "core/shell/linux/main_thread.h"
#include "core/shell/linux/tray_linux.h"
#include "core/shell/linux/uri_schemes.h"
#include "core/shell/platform.h"

namespace kestro::shell {
namespace linux_backend {
namespace {

// Marks the page as running inside the shell and receives the core's events.
constexpr const char* kShellScript = R"JS(
(function () {
  var listeners = new Map();
  window.__KESTRO_SHELL__ = {
    platform: "linux",
    listen: function (name, handler) {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name).add(handler);
      return function () { var set = listeners.get(name); if (set) set.delete(handler); };
    },
    emit: function (name, payload) {
      var set = listeners.get(name);
      if (!set) return;
      set.forEach(function (handler) { try { handler(payload); } catch (e) { console.error(e); } });
    }
  };
})();
)JS";

class GtkPlatform final : public Platform {
 public:
  Status build(const ShellOptions& options, ShellHandlers handlers) override;
  void run() override;
  void post_to_main(std::function<void()> work) override { linux_backend::post_to_main(std::move(work)); }
  void emit_to_page(std::string name, std::string payload_json) override;
  void show_window() override;
  void hide_window() override;
  void focus_window() override;
  bool window_visible() const override;

 private:
  WebKitWebContext* make_context(const ShellOptions& options);
  void connect_drops();

  ShellHandlers handlers_;
  CommandHandler command_handler_;
  std::unique_ptr<Tray> tray_;
  GObjectPtr<WebKitWebContext> context_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;  // owned by the window
};

WebKitWebContext* GtkPlatform::make_context(const ShellOptions& options) {
  // Web storage lives in the application's own folders, not in folders named
  // after the executable.
  const AppFolders folders = app_folders();
  const std::string data_dir = (folders.data / "webview").string();
  const std::string cache_dir = (folders.cache / "webview").string();
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  register_app_scheme(context);
  register_ipc_scheme(context, &command_handler_);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
                       webkit_application_info_set_version(info, 1, 0, 64);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer p) -> WebKitWebView* {
                                          return static_cast<GtkPlatform*>(p)->view_;
                                        }),
                                        self);
                     }),
                     this);
  }
  return context;
}

void GtkPlatform::connect_drops() {
  // Report dropped files to the interface; the page itself decides whether
  // the drop does anything else.
  g_signal_connect(view_, "drag-data-received",
                   G_CALLBACK((+[](GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* data, guint, guint,
                                  gpointer self) {
                     gchar** uris = gtk_selection_data_get_uris(data);
                     if (uris == nullptr) return;
                     nlohmann::json paths = nlohmann::json::array();
                     for (gchar** uri = uris; *uri != nullptr; ++uri) {
                       if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                         paths.push_back(path);
                         g_free(path);
                       }
                     }
                     g_strfreev(uris);
                     if (paths.empty()) return;
                     nlohmann::json payload{{"paths", paths}, {"position", {{"x", x}, {"y", y}}}};
                     static_cast<GtkPlatform*>(self)->emit_to_page("drag-drop", payload.dump());
                   })),
                   this);
}

Status GtkPlatform::build(const ShellOptions& options, ShellHandlers handlers) {
  handlers_ = std::move(handlers);
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display");
  g_set_prgname("kestroipt");
  g_set_application_name(std::string(config::kProductName).c_str());

  tray_ = std::make_unique<Tray>(options.tray_menu, handlers_.on_tray);
  command_handler_ = handlers_.on_command;
  context_ = GObjectPtr<WebKitWebContext>(make_context(options));

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  WebKitUserScript* script = webkit_user_script_new(kShellScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       content.get(), "is-controlled-by-automation", options.automation, nullptr));
  if (view_ == nullptr) return fail("cannot create the web view");
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, options.dev_server);
  webkit_settings_set_enable_mediasource(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.automation);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

  const auto& spec = config::kMainWindow;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, std::string(spec.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window_), std::string(spec.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), spec.width, spec.height);
  GdkGeometry hints{};
  hints.min_width = spec.min_width;
  hints.min_height = spec.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* platform = static_cast<GtkPlatform*>(self);
                     platform->window_ = nullptr;
                     platform->view_ = nullptr;
                     if (platform->handlers_.on_window_destroyed) platform->handlers_.on_window_destroyed();
                     gtk_main_quit();
                   }),
                   this);
  // window.close() from the page (and a WebDriver session ending) closes
  // the window like its close button.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     auto* platform = static_cast<GtkPlatform*>(self);
                     if (platform->window_ != nullptr) gtk_widget_destroy(platform->window_);
                   }),
                   this);
  connect_drops();
  // A crashed web process leaves a blank window: load the interface again.
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
                     if (reason == WEBKIT_WEB_PROCESS_CRASHED || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
                       webkit_web_view_reload(view);
                     }
                   }),
                   nullptr);

  const std::string url(options.dev_server ? config::kDevServerUrl : config::kEntryUrl);
  webkit_web_view_load_uri(view_, url.c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  return ok_status();
}

void GtkPlatform::run() {
  if (handlers_.on_setup) handlers_.on_setup();
  gtk_main();
}

void GtkPlatform::emit_to_page(std::string name, std::string payload_json) {
  post_to_main([this, name = std::move(name), payload = std::move(payload_json)] {
    if (view_ == nullptr) return;
    const std::string script = "window.__KESTRO_SHELL__ && window.__KESTRO_SHELL__.emit(" +
                               nlohmann::json(name).dump() + ", " + payload + ");";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

void GtkPlatform::show_window() {
  if (window_ != nullptr) gtk_widget_show(window_);
}

void GtkPlatform::hide_window() {
  if (window_ != nullptr) gtk_widget_hide(window_);
}

void GtkPlatform::focus_window() {
  if (window_ != nullptr) gtk_window_present(GTK_WINDOW(window_));
}

bool GtkPlatform::window_visible() const { return window_ != nullptr && gtk_widget_get_visible(window_); }

}  // namespace
}  // namespace linux_backend

std::unique_ptr<Platform> make_platform() { return std::make_unique<linux_backend::GtkPlatform>(); }

}  // namespace kestro::shell
