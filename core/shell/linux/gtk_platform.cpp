// The Linux backend: GTK 3 window, WebKitGTK web view, AppIndicator tray.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "core/common/c_callback.h"
#include "core/shell/app_config.h"
#include "core/shell/folders.h"
#include "core/shell/linux/desktop_notifications.h"
#include "core/shell/linux/glib_owned.h"
#include "core/shell/linux/main_thread.h"
#include "core/shell/linux/tray_linux.h"
#include "core/shell/linux/uri_schemes.h"
#include "core/shell/linux/window_manager.h"
#include "core/shell/platform.h"
#include "core/shell/tray_events.h"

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

// Owns the window, the web view and the tray, and runs the GTK main loop. build() must succeed
// before run(). Signals from GTK and WebKit arrive as plain C callbacks with this object as their
// data; most of their work runs inside shielded(). Closing and quitting follow the same pattern:
// the page is asked, a timer limits the wait, and the answer or the timer ends it. Once the window
// is destroyed `window_` and `view_` are null, which is why the methods test them.
class GtkPlatform final : public Platform {
 public:
  Status build(const ShellOptions& options, ShellHandlers handlers) override;
  void run() override;
  // The qualified name picks the free function; an unqualified call would be this method calling
  // itself.
  void post_to_main(std::function<void()> work) override { linux_backend::post_to_main(std::move(work)); }
  void emit_to_page(std::string name, std::string payload_json) override;
  void show_window() override;
  void hide_window() override;
  void focus_window() override;
  bool window_visible() const override;

  double scale_factor() const override;
  WindowSize inner_size() const override;
  WindowSize outer_size() const override;
  WindowPosition outer_position() const override;
  void set_inner_size(WindowSize logical) override;
  void set_outer_position(WindowPosition logical) override;
  void minimize() override;
  void unminimize() override;
  // Follows the last state event, so right after minimize() it can still be false until the window
  // manager has acted.
  bool is_minimized() const override { return (window_state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }
  void set_fullscreen(bool fullscreen) override;
  // True for either kind of fullscreen: the one placed by hand and the one the window manager
  // reports.
  bool is_fullscreen() const override {
    return emulated_fullscreen_.has_value() || (window_state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  }
  void set_always_on_top(bool on_top) override;
  bool is_always_on_top() const override { return always_on_top_; }
  // Switching the guard off also drops a close request still waiting for its answer. The window
  // then stays open until it is closed anew.
  void set_close_guard(bool on) override {
    close_guard_ = on;
    if (!on) stop_close_timer();
  }
  void close_window() override;
  // The page's refusal. It ends only the current countdown; the guard stays on, so the next click
  // on the close button asks again.
  void keep_window_open() override { stop_close_timer(); }
  void set_hide_on_close(bool on) override { hide_on_close_ = on; }
  void quit_after_page(std::function<void()> end) override;
  void quit_ready() override;

  void write_clipboard_text(const std::string& text) override;
  void read_clipboard_text(std::function<void(std::optional<std::string>)> done) override;
  void ask_question(const QuestionDialog& dialog, std::function<void(bool yes)> done) override;
  void show_notification(const std::string& title, const std::string& body) override;
  // Linux desktops ask no permission of applications for notifications.
  bool notifications_permitted() const override { return true; }
  void open_address(const std::string& address, std::function<void(Status)> done) override;

  void request_exit(int status) override;
  int exit_status() const override { return exit_status_; }

 private:
  // The caller owns the reference returned.
  WebKitWebContext* make_context(const ShellOptions& options);
  void connect_drops();
  void connect_window_events();
  void report(const WindowEvent& event) {
    if (handlers_.on_window_event) handlers_.on_window_event(event);
  }
  // An id of 0 stands for no timer. Removing a source that no longer exists makes GLib complain,
  // so each callback that ends its own timer also sets the id to 0.
  void stop_close_timer() {
    if (close_timer_ != 0) g_source_remove(close_timer_);
    close_timer_ = 0;
  }
  // GTK measures in logical pixels, while sizes and positions are reported in physical ones: at a
  // scale of 2, 800 becomes 1600.
  int to_physical(int logical) const { return static_cast<int>(std::lround(logical * scale_factor())); }

  ShellHandlers handlers_;
  // The request scheme is given this member's address, so it must stay in place as long as the
  // context may deliver commands.
  CommandHandler command_handler_;
  std::unique_ptr<Tray> tray_;
  GObjectPtr<WebKitWebContext> context_;
  // Not an owning pointer: GTK holds the toplevel until it is destroyed, and the destroy handler
  // sets this to null.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;  // owned by the window
  guint window_state_ = 0;         // GdkWindowState as last reported
  bool always_on_top_ = false;
  bool close_guard_ = false;
  bool hide_on_close_ = false;
  guint close_timer_ = 0;  // a close request the page has not answered yet
  guint quit_timer_ = 0;   // a quit request the page has not answered yet
  // Filled while a quit waits for the page, and empty otherwise.
  std::function<void()> quit_end_;
  int exit_status_ = 0;
  // Without a window manager that handles fullscreen, the window is placed
  // over its monitor by hand; this is the geometry to restore.
  struct SavedGeometry {
    int x, y, width, height;
  };
  // Holds a value exactly while the hand-placed fullscreen is in effect.
  std::optional<SavedGeometry> emulated_fullscreen_;
  // The size and position last reported, so that a configure event which changes neither is not
  // passed on.
  std::optional<WindowSize> last_size_;
  std::optional<WindowPosition> last_position_;
};

WebKitWebContext* GtkPlatform::make_context(const ShellOptions& options) {
  // Web storage lives in the application's own folders, not in folders named
  // after the executable.
  const AppFolders folders = app_folders();
  const std::string data_dir = (folders.data / "webview").string();
  const std::string cache_dir = (folders.cache / "webview").string();
  // The context takes its own reference, so this one can go at the end of the function.
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  register_app_scheme(context);
  // The page's own Notification API is allowed for the application's origin.
  if (WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(std::string(config::kAppOrigin).c_str())) {
    // The list only borrows the origin, so the list and the origin are released separately after
    // the call.
    GList* allowed = g_list_append(nullptr, origin);
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    g_list_free(allowed);
    webkit_security_origin_unref(origin);
  }
  register_ipc_scheme(context, &command_handler_);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // Connected only when automation is on. The session is given the product's name and version,
    // and when it asks for a web view it gets the existing one, not a second one. That view must
    // have been created with "is-controlled-by-automation" set, as build() does.
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       shielded("starting an automation session", [&] {
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, std::string(config::kProductName).c_str());
                         webkit_application_info_set_version(info, config::kVersionMajor, config::kVersionMinor,
                                                             config::kVersionPatch);
                         webkit_automation_session_set_application_info(session, info);
                         // The session holds its own reference to the information by now.
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer p) -> WebKitWebView* {
                                            return static_cast<GtkPlatform*>(p)->view_;
                                          }),
                                          self);
                       });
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
                     shielded("reporting dropped files", [&] {
                       const OwnedStrv uris(gtk_selection_data_get_uris(data));
                       // Null when the drag carries something other than addresses, such as plain
                       // text.
                       if (!uris) return;
                       nlohmann::json paths = nlohmann::json::array();
                       for (gchar** uri = uris.get(); *uri != nullptr; ++uri) {
                         // An address that is not a local file, such as an http link, has no file
                         // name and is left out. If nothing remains, no event is sent.
                         if (const OwnedChars path{g_filename_from_uri(*uri, nullptr, nullptr)}) {
                           paths.push_back(path.get());
                         }
                       }
                       if (paths.empty()) return;
                       // The position is relative to the web view and in logical pixels, unlike
                       // the physical values of the window events.
                       nlohmann::json payload{{"paths", paths}, {"position", {{"x", x}, {"y", y}}}};
                       // A file name need not be UTF-8.
                       static_cast<GtkPlatform*>(self)->emit_to_page(
                           "drag-drop", payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
                     });
                   })),
                   this);
}

// The order matters. The handlers are stored first because the tray and the command handler are
// taken from them; the context comes before the view, which needs it at construction; the signals
// are connected before the page is loaded and the window is shown, so no early event is lost.
Status GtkPlatform::build(const ShellOptions& options, ShellHandlers handlers) {
  handlers_ = std::move(handlers);
  // Unlike gtk_init, this returns when no display can be opened, so the caller gets an error it
  // can report.
  if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display");
  // GTK derives the window's class from the program name, and desktops use that to pair the window
  // with its desktop entry.
  g_set_prgname("kestroipt");
  g_set_application_name(std::string(config::kProductName).c_str());

  tray_ = std::make_unique<Tray>(options.tray_menu, handlers_.on_tray);
  // Must be set before make_context(), which hands out its address.
  command_handler_ = handlers_.on_command;
  context_ = GObjectPtr<WebKitWebContext>(make_context(options));

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // Runs at document start, so the page's own scripts already find the shell object. It goes into
  // the top frame only; embedded frames do not get it.
  WebKitUserScript* script = webkit_user_script_new(kShellScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);

  // The player starts a channel once its stream is ready, well after the
  // click that picked it; WebKit's default lets only silent media start
  // without a fresh user gesture, and refuses play() with sound otherwise.
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // These properties can be set only while the view is being constructed, hence g_object_new and
  // not setters afterwards.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       content.get(), "website-policies", policies.get(), "is-controlled-by-automation",
                                       options.automation, nullptr));
  if (view_ == nullptr) return fail("cannot create the web view");
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  // The web inspector is available only when the page comes from the development server.
  webkit_settings_set_enable_developer_extras(settings, options.dev_server);
  webkit_settings_set_enable_mediasource(settings, TRUE);
  // Under automation the page's console output also appears on the program's standard output.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options.automation);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

  const auto& spec = config::kMainWindow;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, std::string(spec.label).c_str());
  gtk_window_set_title(GTK_WINDOW(window_), std::string(spec.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), spec.width, spec.height);
  // Keeps the user from dragging the window below the minimum; set_inner_size() applies the same
  // minimum to requests from the program.
  GdkGeometry hints{};
  hints.min_width = spec.min_width;
  hints.min_height = spec.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
  // The container takes over the view's floating reference, so the view lives and dies with the
  // window.
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* platform = static_cast<GtkPlatform*>(self);
                     // A countdown left running would fire after the window is gone.
                     platform->stop_close_timer();
                     // Both pointers are cleared before the handler runs, so whatever it calls,
                     // and work queued for the page earlier, finds no window and does nothing.
                     platform->window_ = nullptr;
                     platform->view_ = nullptr;
                     // The loop ends whatever the handler does.
                     shielded("the window's end", [&] {
                       if (platform->handlers_.on_window_destroyed) platform->handlers_.on_window_destroyed();
                     });
                     gtk_main_quit();
                   }),
                   this);
  // window.close() from the page (and a WebDriver session ending) closes
  // the window like its close button.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     shielded("the page closing its window", [&] {
                       auto* platform = static_cast<GtkPlatform*>(self);
                       if (platform->window_ != nullptr) gtk_widget_destroy(platform->window_);
                     });
                   }),
                   this);
  connect_drops();
  connect_window_events();
  // A crashed web process leaves a blank window: load the interface again.
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
                     shielded("reloading after a crash", [&] {
                       // Other reasons, such as a termination the program asked for, do not bring
                       // the page back. The reload counts as a fresh load, so it also switches the
                       // close guard off.
                       if (reason == WEBKIT_WEB_PROCESS_CRASHED || reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
                         webkit_web_view_reload(view);
                       }
                     });
                   }),
                   nullptr);

  const std::string url(options.dev_server ? config::kDevServerUrl : config::kEntryUrl);
  webkit_web_view_load_uri(view_, url.c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  return ok_status();
}

// Blocks until gtk_main_quit() is called. The setup handler runs first, before the loop delivers
// its first event.
void GtkPlatform::run() {
  if (handlers_.on_setup) handlers_.on_setup();
  // SIGTERM ends the application as "Quit" does, after the page has saved.
  g_unix_signal_add(
      SIGTERM,
      +[](gpointer self) -> gboolean {
        shielded("a termination signal", [&] {
          auto* platform = static_cast<GtkPlatform*>(self);
          if (platform->handlers_.on_terminate) platform->handlers_.on_terminate();
        });
        // Keeps the source, so a second SIGTERM is heard as well.
        return G_SOURCE_CONTINUE;
      },
      this);
  gtk_main();
}

// Runs `end` once the page has saved, or after the time limit if it does not answer. With the
// guard on, the page hears QuitRequested and its answer arrives through quit_ready(). With no
// guard or no page there is nobody to ask, so `end` runs before this method returns.
void GtkPlatform::quit_after_page(std::function<void()> end) {
  if (quit_end_) return;  // already waiting for the page
  quit_end_ = std::move(end);
  if (!close_guard_ || view_ == nullptr) {
    quit_ready();
    return;
  }
  // The timer starts before the page is told, so an answer given at once finds it and stops it.
  quit_timer_ = g_timeout_add(
      kCloseAnswerTimeMs,
      +[](gpointer self) -> gboolean {
        shielded("an unanswered quit request", [&] {
          auto* platform = static_cast<GtkPlatform*>(self);
          // The source ends with this call's return value. The id is cleared first, so
          // quit_ready() does not try to remove it as well.
          platform->quit_timer_ = 0;
          platform->quit_ready();
        });
        return G_SOURCE_REMOVE;
      },
      this);
  report({WindowEventKind::QuitRequested, {}, {}});
}

// Reached from the page's answer, from the timer, or directly when nobody has to be asked. The
// stored function is taken out before it is called, so it runs once even if both answer and timer
// get here, and a call made from inside it finds nothing left to run.
void GtkPlatform::quit_ready() {
  if (quit_timer_ != 0) g_source_remove(quit_timer_);
  quit_timer_ = 0;
  // A page's answer without a request under way ends nothing.
  if (auto end = std::exchange(quit_end_, nullptr)) end();
}

void GtkPlatform::emit_to_page(std::string name, std::string payload_json) {
  // The strings move into the queued work, so the caller need not keep them. The view is tested
  // when that work runs, since the window may be gone by then.
  post_to_main([this, name = std::move(name), payload = std::move(payload_json)] {
    if (view_ == nullptr) return;
    // The name is written as a JSON string, with quotes and escapes, while the payload goes in as
    // it is and so must already be valid JSON. For the name "x" and the payload {"a":1} the call
    // reads emit("x", {"a":1}). A page without the shell object skips it.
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
  // Presenting also shows a hidden window and restores a minimized one, so no separate call is
  // needed before it.
  if (window_ != nullptr) gtk_window_present(GTK_WINDOW(window_));
}

bool GtkPlatform::window_visible() const { return window_ != nullptr && gtk_widget_get_visible(window_); }

void GtkPlatform::connect_window_events() {
  // GTK sends this event for moves and resizes alike, so the current values are compared with the
  // last ones. Dragging the window without resizing it reports only Moved; the first event reports
  // both, since nothing is remembered yet.
  g_signal_connect(window_, "configure-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer self) -> gboolean {
                     auto* platform = static_cast<GtkPlatform*>(self);
                     shielded("a window move or resize", [&] {
                       const WindowSize size = platform->inner_size();
                       const WindowPosition position = platform->outer_position();
                       if (!platform->last_size_ || platform->last_size_->width != size.width ||
                           platform->last_size_->height != size.height) {
                         platform->last_size_ = size;
                         platform->report({WindowEventKind::Resized, size, {}});
                       }
                       if (!platform->last_position_ || platform->last_position_->x != position.x ||
                           platform->last_position_->y != position.y) {
                         platform->last_position_ = position;
                         platform->report({WindowEventKind::Moved, {}, position});
                       }
                     });
                     // FALSE lets GTK go on with its own handling, which the window needs to lay
                     // itself out.
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window_, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
                     // Stores the full set of state bits, from which is_minimized() and
                     // is_fullscreen() answer.
                     shielded("a window state change",
                              [&] { static_cast<GtkPlatform*>(self)->window_state_ = event->new_window_state; });
                     return FALSE;
                   }),
                   this);
  // A page that loads afresh has registered no close handler yet: until it
  // does, the close button closes the window again.
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     shielded("a page load", [&] {
                       if (event == WEBKIT_LOAD_STARTED) static_cast<GtkPlatform*>(self)->set_close_guard(false);
                     });
                   }),
                   this);
  // With the close guard on, the page decides: it hears the request and
  // closes the window itself unless it keeps it open. A page that does not
  // answer in time cannot keep the window open.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     // On a failure the window closes as if no guard were set.
                     return shielded("a close request", gboolean(FALSE), [&]() -> gboolean {
                       auto* platform = static_cast<GtkPlatform*>(self);
                       const bool tray_shown = platform->tray_ && platform->tray_->shown();
                       // TRUE tells GTK that the request is dealt with and the window stays; FALSE
                       // lets GTK destroy it. Asking the page also returns TRUE, because the
                       // window is closed later by close_window() or by the timer.
                       switch (close_action(platform->hide_on_close_, tray_shown, platform->close_guard_)) {
                         case CloseAction::HideToTray:
                           platform->hide_window();
                           return TRUE;
                         case CloseAction::Close:
                           return FALSE;
                         case CloseAction::AskPage:
                           break;
                       }
                       // A second click neither asks the page again nor extends the time it has.
                       if (platform->close_timer_ != 0) return TRUE;  // still waiting for the answer
                       platform->close_timer_ = g_timeout_add(
                           kCloseAnswerTimeMs,
                           +[](gpointer p) -> gboolean {
                             shielded("an unanswered close request", [&] {
                               auto* unanswered = static_cast<GtkPlatform*>(p);
                               // Cleared before the window is destroyed, because the destroy
                               // handler calls stop_close_timer() and would otherwise remove the
                               // source that is running now.
                               unanswered->close_timer_ = 0;
                               if (unanswered->window_ != nullptr) gtk_widget_destroy(unanswered->window_);
                             });
                             return G_SOURCE_REMOVE;
                           },
                           platform);
                       // Sent after the timer is set, so a page that refuses at once finds a
                       // countdown to stop.
                       platform->report({WindowEventKind::CloseRequested, {}, {}});
                       return TRUE;
                     });
                   }),
                   this);
}

// Without a window the factor is 1.0, so conversions leave values as they are.
double GtkPlatform::scale_factor() const {
  return window_ != nullptr ? static_cast<double>(gtk_widget_get_scale_factor(window_)) : 1.0;
}

// The content's size in physical pixels; zero by zero once the window is gone.
WindowSize GtkPlatform::inner_size() const {
  if (window_ == nullptr) return {};
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  return {to_physical(width), to_physical(height)};
}

WindowSize GtkPlatform::outer_size() const {
  if (window_ == nullptr) return {};
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Before the window is realized it has no frame to measure, so the inner size stands in.
  if (gdk == nullptr) return inner_size();
  GdkRectangle frame{};
  // The extents include the title bar and borders that the window manager adds.
  gdk_window_get_frame_extents(gdk, &frame);
  return {to_physical(frame.width), to_physical(frame.height)};
}

WindowPosition GtkPlatform::outer_position() const {
  if (window_ == nullptr) return {};
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Without a GDK window the position comes from GTK's own record, which is scaled in the same
  // way.
  if (gdk == nullptr) {
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
    return {to_physical(x), to_physical(y)};
  }
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  return {to_physical(frame.x), to_physical(frame.y)};
}

// Takes logical pixels, while inner_size() returns physical ones: at a scale of 2, a size read as
// 1600 by 1200 is set again with 800 by 600. Each side is raised to the configured minimum on its
// own.
void GtkPlatform::set_inner_size(WindowSize logical) {
  if (window_ == nullptr) return;
  const auto& spec = config::kMainWindow;
  gtk_window_resize(GTK_WINDOW(window_), std::max(logical.width, spec.min_width),
                    std::max(logical.height, spec.min_height));
}

void GtkPlatform::set_outer_position(WindowPosition logical) {
  if (window_ != nullptr) gtk_window_move(GTK_WINDOW(window_), logical.x, logical.y);
}

void GtkPlatform::minimize() {
  if (window_ != nullptr) gtk_window_iconify(GTK_WINDOW(window_));
}

void GtkPlatform::unminimize() {
  if (window_ != nullptr) gtk_window_deiconify(GTK_WINDOW(window_));
}

// Leaves fullscreen to the window manager where it can do it. Elsewhere the window is moved and
// resized to cover its monitor, and its old geometry is kept for the way back.
void GtkPlatform::set_fullscreen(bool fullscreen) {
  if (window_ == nullptr) return;
  GtkWindow* window = GTK_WINDOW(window_);
  if (window_manager_does_fullscreen(window_)) {
    if (fullscreen) {
      gtk_window_fullscreen(window);
    } else {
      gtk_window_unfullscreen(window);
    }
    return;
  }
  // Asking again while already covering the monitor does nothing; otherwise the fullscreen
  // geometry would be saved as the one to restore.
  if (fullscreen && !emulated_fullscreen_) {
    SavedGeometry saved{};
    gtk_window_get_position(window, &saved.x, &saved.y);
    gtk_window_get_size(window, &saved.width, &saved.height);
    GdkRectangle area{};
    // The whole monitor, not just the area that panels leave free. A 1280 by 720 window at (2000,
    // 50), on a 1920 by 1080 monitor that begins at (1920, 0), is moved to (1920, 0) and resized
    // to 1920 by 1080; leaving brings back the first four numbers.
    gdk_monitor_get_geometry(
        gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gtk_widget_get_window(window_)), &area);
    emulated_fullscreen_ = saved;
    gtk_window_move(window, area.x, area.y);
    gtk_window_resize(window, area.width, area.height);
  } else if (!fullscreen && emulated_fullscreen_) {
    // Copied out because the next line empties the optional.
    const SavedGeometry saved = *emulated_fullscreen_;
    emulated_fullscreen_.reset();
    gtk_window_move(window, saved.x, saved.y);
    gtk_window_resize(window, saved.width, saved.height);
  }
}

void GtkPlatform::set_always_on_top(bool on_top) {
  if (window_ == nullptr) return;
  // Remembers what was asked for. Keeping above is a request that a window manager may ignore, and
  // is_always_on_top() does not check whether it was honoured.
  always_on_top_ = on_top;
  gtk_window_set_keep_above(GTK_WINDOW(window_), on_top ? TRUE : FALSE);
}

// Ends the window without a "delete-event", so a page that has agreed to close is not asked a
// second time.
void GtkPlatform::close_window() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

void GtkPlatform::write_clipboard_text(const std::string& text) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // The length is passed along, so the text is not measured up to a terminating null.
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
}

void GtkPlatform::read_clipboard_text(std::function<void(std::optional<std::string>)> done) {
  // GTK carries a single pointer of user data, so the function moves to the heap. The callback
  // takes it back into a unique_ptr, which frees it even if calling it fails.
  auto* heap = new std::function<void(std::optional<std::string>)>(std::move(done));
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      +[](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<std::function<void(std::optional<std::string>)>> callback(
            static_cast<std::function<void(std::optional<std::string>)>*>(data));
        // GTK passes null when the clipboard is empty or holds no text; the caller then gets an
        // empty optional, which differs from an empty string.
        shielded("reading the clipboard",
                 [&] { (*callback)(text != nullptr ? std::optional<std::string>(text) : std::nullopt); });
      },
      heap);
}

// Returns at once: no nested loop is run, and the answer comes later through `done`. The function
// lives on the heap and is shared by the two signal handlers below, so whichever runs first has to
// leave it empty for the other.
void GtkPlatform::ask_question(const QuestionDialog& dialog, std::function<void(bool yes)> done) {
  const GtkMessageType type = dialog.kind == DialogKind::Warning ? GTK_MESSAGE_WARNING
                              : dialog.kind == DialogKind::Error ? GTK_MESSAGE_ERROR
                                                                 : GTK_MESSAGE_QUESTION;
  // The message goes through "%s", so a percent sign in it is shown as it stands. Without a window
  // the dialog simply has no parent.
  GtkWidget* widget =
      gtk_message_dialog_new(window_ != nullptr ? GTK_WINDOW(window_) : nullptr,
                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                             GTK_BUTTONS_YES_NO, "%s", dialog.message.c_str());
  gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
  auto* heap = new std::function<void(bool)>(std::move(done));
  // The answer is given exactly once: on a button, on closing the dialog,
  // or when the window takes the dialog with it.
  g_signal_connect_data(widget, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                          auto* callback = static_cast<std::function<void(bool)>*>(data);
                          shielded("a dialog answer", [&] {
                            // Only "Yes" counts as agreement; "No" and closing the dialog both
                            // answer false.
                            if (*callback) std::exchange(*callback, nullptr)(response == GTK_RESPONSE_YES);
                          });
                          // Raises "destroy", whose handler finds the function already emptied and
                          // does not answer again. It stands outside the shield, so the dialog
                          // goes away even if the answer fails.
                          gtk_widget_destroy(GTK_WIDGET(d));
                        }),
                        heap, nullptr, GConnectFlags(0));
  // Answers false for a dialog that ends without a response, as when its window is destroyed. The
  // notifier attached here frees the function once GTK drops this handler; the "response"
  // connection has none, since two would free it twice.
  g_signal_connect_data(
      widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* callback = static_cast<std::function<void(bool)>*>(data);
        shielded("a closed dialog", [&] {
          if (*callback) std::exchange(*callback, nullptr)(false);
        });
      }),
      heap, +[](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); }, GConnectFlags(0));
  gtk_widget_show(widget);
}

void GtkPlatform::show_notification(const std::string& title, const std::string& body) {
  send_desktop_notification(std::string(config::kProductName), title, body);
}

void GtkPlatform::open_address(const std::string& address, std::function<void(Status)> done) {
  // Asynchronous: finding and starting the handler may take a D-Bus round
  // trip, which the main thread does not wait for.
  auto* heap = new std::function<void(Status)>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      address.c_str(), nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        // Taken back before the shielded part, so the function is freed whether the launch
        // succeeds, fails or throws.
        std::unique_ptr<std::function<void(Status)>> callback(static_cast<std::function<void(Status)>*>(data));
        shielded("opening an address", [&] {
          OwnedError error;
          if (g_app_info_launch_default_for_uri_finish(result, error.out())) {
            (*callback)(ok_status());
            return;
          }
          (*callback)(fail("Failed to open address: " + message_of(error)));
        });
      },
      heap);
}

void GtkPlatform::request_exit(int status) {
  // Stored before the loop is ended, so that exit_status() has the right value once run() returns.
  exit_status_ = status;
  // Destroying the window first lets the web process end cleanly; the
  // destroy handler ends the event loop.
  if (window_ != nullptr) {
    gtk_widget_destroy(window_);
  } else {
    // With no window there is no destroy handler to end the loop, so it is ended here.
    gtk_main_quit();
  }
}

}  // namespace
}  // namespace linux_backend

std::unique_ptr<Platform> make_platform() { return std::make_unique<linux_backend::GtkPlatform>(); }

}  // namespace kestro::shell
