// The desktop's media controls on Linux: MPRIS 2 on the session bus, as
// org.mpris.MediaPlayer2.kestroipt, with the root and Player interfaces.
// Everything runs on the main thread's context; property values come from
// the plain rules of services/media_session.h.
#include <gio/gio.h>

#include <string>
#include <utility>

#include "core/common/log.h"
#include "core/shell/linux/glib_owned.h"
#include "core/shell/media_controls.h"

namespace kestro::shell {
namespace linux_backend {
namespace {

constexpr const char* kBusName = "org.mpris.MediaPlayer2.kestroipt";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
// Also sent as the first argument of PropertiesChanged, so it must equal the second interface name
// in kIntrospection.
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// Rate, Volume and Position are read-only here: the page owns them, and
// seeking a live channel means nothing (CanSeek is false).
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// GDBusNodeInfo has its own reference count and is not a GObject, so it needs its own release call
// instead of GObjectPtr.
struct NodeInfoPolicy {
  using Handle = GDBusNodeInfo*;
  static constexpr GDBusNodeInfo* empty() noexcept { return nullptr; }
  static void release(GDBusNodeInfo* info) noexcept { g_dbus_node_info_unref(info); }
};
using OwnedNodeInfo = Owned<NodeInfoPolicy>;

// Builds a floating a{sv}; whoever puts it into a container or returns it to GDBus takes it over.
GVariant* metadata_variant(const NowPlaying& now) {
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  for (const auto& entry : metadata_entries(now)) {
    // Each kind has to set this, because g_variant_dict_insert_value needs a non-null variant; a
    // new kind needs its own case below.
    GVariant* value = nullptr;
    switch (entry.kind) {
      case MetadataEntry::Kind::Text:
        value = g_variant_new_string(entry.value.c_str());
        break;
      case MetadataEntry::Kind::TextList: {
        // Wraps the single string in a one-element array: "News" goes out as ['News'], type "as".
        // The explicit length 1 replaces a null terminator.
        const gchar* list[] = {entry.value.c_str()};
        value = g_variant_new_strv(list, 1);
        break;
      }
      case MetadataEntry::Kind::ObjectPath:
        // GLib accepts only a syntactically valid path here, such as "/a/b", so the entry's text
        // must already have that form.
        value = g_variant_new_object_path(entry.value.c_str());
        break;
    }
    g_variant_dict_insert_value(&dict, entry.key.c_str(), value);
  }
  return g_variant_dict_end(&dict);
}

// With length 0 GLib accepts the null pointer and yields an empty "as" array.
GVariant* empty_strv() { return g_variant_new_strv(nullptr, 0); }

// A floating value of one property, or null for an unknown one.
GVariant* property_value(const NowPlaying& now, std::string_view name) {
  // The chain is shared by both interfaces, which works because they have no property name in
  // common. Each variant type must match the one declared in kIntrospection.
  if (name == "PlaybackStatus") return g_variant_new_string(std::string(playback_status_name(now.state)).c_str());
  if (name == "Metadata") return metadata_variant(now);
  // Minimum and maximum equal to the current rate tell clients that the speed is fixed.
  if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate" || name == "Volume") {
    return g_variant_new_double(1.0);
  }
  if (name == "Position") return g_variant_new_int64(0);
  if (name == "CanGoNext") return g_variant_new_boolean(now.can_next);
  if (name == "CanGoPrevious") return g_variant_new_boolean(now.can_previous);
  if (name == "CanPlay" || name == "CanPause") return g_variant_new_boolean(can_play(now));
  if (name == "CanSeek" || name == "CanQuit" || name == "HasTrackList") return g_variant_new_boolean(FALSE);
  if (name == "CanControl" || name == "CanRaise") return g_variant_new_boolean(TRUE);
  if (name == "Identity") return g_variant_new_string("KestroIPT");
  if (name == "DesktopEntry") return g_variant_new_string("kestroipt");
  if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return empty_strv();
  // on_get turns this null into a D-Bus error, but emit_changes inserts the result unchecked, so
  // names reported as changed must be handled above.
  return nullptr;
}

// Owning the name starts the chain: on_bus registers both objects, after which GDBus calls
// on_method and on_get, while publish updates now_ and signals the differences. Losing the name or
// destroying the object undoes the registration.
class MprisControls final : public MediaControls {
 public:
  explicit MprisControls(std::function<void(MediaAction)> on_action) : on_action_(std::move(on_action)) {
    OwnedError error;
    node_ = OwnedNodeInfo(g_dbus_node_info_new_for_xml(kIntrospection, error.out()));
    // Without a description no name is requested: owner_id_ stays 0 and connection_ empty, so
    // publish still records state but sends nothing.
    if (!node_) {
      log::warn(std::string("[MPRIS] Interface description refused: ") + message_of(error));
      return;
    }
    // Returns at once; the callbacks arrive later from the main loop. on_bus is the bus-acquired
    // handler, which runs before the name is requested, so the objects exist by the time clients
    // can see the name.
    owner_id_ = g_bus_own_name(G_BUS_TYPE_SESSION, kBusName, G_BUS_NAME_OWNER_FLAGS_NONE, &MprisControls::on_bus,
                               nullptr, &MprisControls::on_name_lost, this, nullptr);
  }

  ~MprisControls() override {
    // Unowning comes first so that on_bus and on_name_lost are not called again with this pointer;
    // 0 means no request was made.
    if (owner_id_ != 0) g_bus_unown_name(owner_id_);
    unregister();
  }
  // GLib holds the raw `this` as user data and the ids must be released once, so the object cannot
  // be duplicated.
  MprisControls(const MprisControls&) = delete;
  MprisControls& operator=(const MprisControls&) = delete;

  // Keeps the old state to compute the difference, and stores the merged one before emitting
  // because emit_changes reads its values from now_. The state is kept even while off the bus, so
  // a later registration serves current values.
  void publish(const NowPlaying& update) override {
    const NowPlaying before = now_;
    now_ = next_now_playing(before, update);
    emit_changes(changed_player_properties(before, now_));
  }

 private:
  static void on_bus(GDBusConnection* connection, const gchar*, gpointer self) {
    static_cast<MprisControls*>(self)->register_objects(connection);
  }

  // No session bus, or another instance holds the name: the controls stay
  // silent, the application runs on.
  static void on_name_lost(GDBusConnection* connection, const gchar*, gpointer self) {
    if (connection == nullptr)
      log::info("[MPRIS] No session bus: media controls are off");
    else
      log::info("[MPRIS] The bus name is taken: media controls are off");
    // on_bus may already have registered the objects before the name was refused, so they are
    // withdrawn here; with nothing registered this does nothing.
    static_cast<MprisControls*>(self)->unregister();
  }

  void register_objects(GDBusConnection* connection) {
    // The null entry is the property setter, which is not needed as kIntrospection declares every
    // property read-only.
    static const GDBusInterfaceVTable vtable = {&MprisControls::on_method, &MprisControls::on_get, nullptr, {}};
    // The callback only lends the connection, so a reference of our own keeps it usable for later
    // signals and for unregistering.
    connection_ = GObjectPtr<GDBusConnection>(G_DBUS_CONNECTION(g_object_ref(connection)));
    for (guint* id : {&root_id_, &player_id_}) {
      // Index 0 is the root interface and 1 the Player, following their order in kIntrospection;
      // reordering the XML would swap the two ids.
      GDBusInterfaceInfo* info = node_.get()->interfaces[id == &root_id_ ? 0 : 1];
      OwnedError error;
      *id = g_dbus_connection_register_object(connection, kObjectPath, info, &vtable, this, nullptr, error.out());
      // An id of 0 marks failure. The loop goes on, so one interface can be served without the
      // other; unregister skips a zero id.
      if (*id == 0) log::warn(std::string("[MPRIS] Registration failed: ") + message_of(error));
    }
  }

  // Clears the ids and the connection as it goes, so a second call, such as the destructor's after
  // a lost name, returns at once.
  void unregister() {
    if (!connection_) return;
    for (guint* id : {&root_id_, &player_id_}) {
      if (*id != 0) g_dbus_connection_unregister_object(connection_.get(), *id);
      *id = 0;
    }
    connection_ = {};
  }

  // Handles calls to both interfaces by method name alone, which works because they share none.
  // Each path answers the invocation exactly once, and that answer gives up the invocation, so it
  // must not be used afterwards.
  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                        GDBusMethodInvocation* invocation, gpointer self) {
    const auto action = action_of_method(method);
    if (std::string_view(method) == "Quit") {
      g_dbus_method_invocation_return_value(invocation, nullptr);  // CanQuit is false
      return;
    }
    if (!action) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.NotSupported",
                                                 "Not supported");
      return;
    }
    // Replies before running the action, so the D-Bus caller does not wait for whatever on_action_
    // does.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    static_cast<MprisControls*>(self)->on_action_(*action);
  }

  static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                          GError** error, gpointer self) {
    // Uses the same lookup as emit_changes, so a client reading a property and one listening for
    // signals get the same value.
    GVariant* value = property_value(static_cast<MprisControls*>(self)->now_, property);
    // GDBus requires the error to be set whenever a getter returns null.
    if (value == nullptr) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "Unknown property");
    return value;
  }

  // One PropertiesChanged for everything that changed.
  void emit_changes(const std::vector<std::string_view>& names) {
    // Stops when nothing changed, when off the bus, or when the Player interface failed to
    // register. Returning before the builder is initialised leaves nothing to clear.
    if (names.empty() || !connection_ || player_id_ == 0) return;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    for (auto name : names) {
      // The temporary string supplies the terminating null that a string_view lacks, and the
      // builder takes over the floating value.
      g_variant_builder_add(&changed, "{sv}", std::string(name).c_str(), property_value(now_, name));
    }
    OwnedError error;
    // A null destination broadcasts to all listeners. g_variant_new consumes the builder, and the
    // final null becomes an empty list of invalidated names: if only CanGoNext turned true, the
    // arguments are the Player name, {'CanGoNext': <true>} and [].
    g_dbus_connection_emit_signal(connection_.get(), nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged", g_variant_new("(sa{sv}as)", kPlayerInterface, &changed, nullptr),
                                  error.out());
    if (error) log::warn(std::string("[MPRIS] PropertiesChanged not sent: ") + message_of(error));
  }

  std::function<void(MediaAction)> on_action_;
  // Kept as a field because registration happens in a later callback, after the constructor has
  // returned.
  OwnedNodeInfo node_;
  // Set only between register_objects and unregister, so it also tells whether signals can be
  // sent.
  GObjectPtr<GDBusConnection> connection_;
  guint owner_id_ = 0;
  guint root_id_ = 0;
  guint player_id_ = 0;
  // The last merged state, from which both property reads and change signals are answered.
  NowPlaying now_;
};

}  // namespace
}  // namespace linux_backend

// Returns an object even when the bus or the name is unavailable; callers can publish to it
// regardless, and nothing is sent.
std::unique_ptr<MediaControls> make_media_controls(std::function<void(MediaAction)> on_action) {
  return std::make_unique<linux_backend::MprisControls>(std::move(on_action));
}

}  // namespace kestro::shell
