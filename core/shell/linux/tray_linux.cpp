/*
 * Puts an icon with a menu on the desktop's tray and turns menu activations into TrayEvents for
 * one callback. The constructor builds the icon and the menu, then watches the session bus for a
 * tray host, and that watch keeps the flag shown() returns. The signal handlers and bus callbacks
 * hold a raw pointer to State, which is why it lives on the heap at a fixed address.
 */
#include "core/shell/linux/tray_linux.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/common/c_callback.h"
#include "core/shell/app_config.h"
#include "core/shell/linux/glib_owned.h"

namespace kestro::shell::linux_backend {
namespace {

std::filesystem::path executable_dir() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable link the working directory stands in, and the icon is looked for from
  // there.
  return error ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

struct Tray::State {
  std::function<void(const TrayEvent&)> on_event;
  GObjectPtr<AppIndicator> indicator;
  // The indicator takes its own reference in app_indicator_set_menu; the items belong to the menu.
  GtkWidget* menu = nullptr;
  GtkWidget* toggle_item = nullptr;  // hidden item bound to the secondary activation
  std::vector<std::string> ids;      // outlive the menu items that point at them
  guint host_watch = 0;              // g_bus_watch_name of the tray host
  bool host_present = false;
};

namespace {
constexpr const char* kTrayHostName = "org.kde.StatusNotifierWatcher";
}  // namespace

Tray::Tray(const std::vector<TrayItem>& items, std::function<void(const TrayEvent&)> on_event)
    : state_(std::make_unique<State>()) {
  state_->on_event = std::move(on_event);
  // The indicator wants an icon name and a search folder: "/opt/app/tray.png" is handed over as
  // "tray" and "/opt/app".
  const auto icon = executable_dir() / std::string(config::kTrayIcon);
  state_->indicator = GObjectPtr<AppIndicator>(
      app_indicator_new("kestroipt", icon.stem().c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS));
  app_indicator_set_icon_theme_path(state_->indicator.get(), icon.parent_path().c_str());
  app_indicator_set_title(state_->indicator.get(), std::string(config::kProductName).c_str());

  state_->menu = gtk_menu_new();
  // Needed for correctness, not speed: widgets keep pointers into these strings, and a
  // reallocation would move short strings, whose characters sit inside the string object.
  // Separators add no id, so items.size() is always enough.
  state_->ids.reserve(items.size());
  for (const auto& item : items) {
    if (item.id.empty()) {
      gtk_menu_shell_append(GTK_MENU_SHELL(state_->menu), gtk_separator_menu_item_new());
      continue;
    }
    state_->ids.push_back(item.id);
    GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
    g_object_set_data(G_OBJECT(widget), "kestro-id", state_->ids.back().data());
    g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                       auto* state = static_cast<State*>(data);
                       const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(self), "kestro-id"));
                       shielded("a tray menu item", [&] { state->on_event(TrayEvent{TrayEventKind::MenuItem, id}); });
                     }),
                     state_.get());
    gtk_menu_shell_append(GTK_MENU_SHELL(state_->menu), widget);
  }
  state_->toggle_item = gtk_menu_item_new_with_label("");
  g_signal_connect(
      state_->toggle_item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
        shielded("a tray click", [&] { static_cast<State*>(data)->on_event(TrayEvent{TrayEventKind::LeftClick, {}}); });
      }),
      state_.get());
  gtk_menu_shell_append(GTK_MENU_SHELL(state_->menu), state_->toggle_item);
  gtk_widget_show_all(state_->menu);
  // Must follow gtk_widget_show_all, which would make this item visible again.
  gtk_widget_hide(state_->toggle_item);
  app_indicator_set_menu(state_->indicator.get(), GTK_MENU(state_->menu));
  app_indicator_set_secondary_activate_target(state_->indicator.get(), state_->toggle_item);
  app_indicator_set_status(state_->indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
  // Appeared and vanished run on the main loop, where shown() is asked.
  state_->host_watch = g_bus_watch_name(
      G_BUS_TYPE_SESSION, kTrayHostName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      +[](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        static_cast<State*>(data)->host_present = true;
      },
      +[](GDBusConnection*, const gchar*, gpointer data) { static_cast<State*>(data)->host_present = false; },
      state_.get(), nullptr);
}

Tray::~Tray() {
  // Runs before state_ is freed, because the bus callbacks write through that pointer.
  if (state_->host_watch != 0) g_bus_unwatch_name(state_->host_watch);
}

// False until the main loop has delivered the first "appeared" callback, so asking right after
// construction gives false even with a host running.
bool Tray::shown() const { return state_->host_present; }

}  // namespace kestro::shell::linux_backend
