// The MPRIS service on a real session bus (CTest runs this under
// dbus-run-session): a client on its own connection reads the title and the
// status, hears one PropertiesChanged per update, and its Next reaches us.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/shell/linux/glib_owned.h"
#include "core/shell/media_controls.h"

namespace kestro::shell {
namespace {

using linux_backend::GObjectPtr;
using linux_backend::OwnedError;
using linux_backend::OwnedVariant;

// The well-known name the service takes on the bus. has_owner() asks for it, and the client
// addresses its calls and its signal subscription to it.
constexpr const char* kName = "org.mpris.MediaPlayer2.kestroipt";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";

// Runs the main context (where the service lives) until `work`, on another
// thread, is done.
template <class T>
T while_serving(std::future<T> work) {
  // The limit is well above the 5000 ms that the calls below are given, so a service that does not
  // answer normally shows up as the call's own timeout text before this deadline is reached.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (work.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the bus did not answer";
      break;
    }
    // FALSE makes the turn return at once when nothing is pending. A blocking turn could sleep on
    // after the work has ended, because the worker does not wake this context.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // After a missed deadline this still waits for the worker to end, so a call cannot outlive the
  // objects it uses.
  return work.get();
}

class MprisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr) GTEST_SKIP() << "no session bus";
    OwnedError error;
    // A connection of its own gives the client its own identity on the bus, apart from the
    // service. The MESSAGE_BUS_CONNECTION flag makes GIO send the Hello call that a bus requires
    // before any other message.
    client_ = GObjectPtr<GDBusConnection>(g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, error.out()));
    // A fatal failure in SetUp keeps the test body from running, so the body can rely on a
    // connected client.
    ASSERT_TRUE(client_) << linux_backend::message_of(error);
    controls_ = make_media_controls([this](MediaAction action) { actions_.push_back(action); });
    // Wait until the name is ours.
    for (int i = 0; i < 2000 && !has_owner(); ++i) g_main_context_iteration(nullptr, FALSE);
    // The loop above also ends when its 2000 turns are used up, so its end alone does not prove
    // ownership.
    ASSERT_TRUE(has_owner());
  }

  // Asks the bus daemon and not the service, so this blocking call may run on the thread that
  // serves the main context. The same kind of call to the service itself would wait for an answer
  // that this thread has to give.
  bool has_owner() {
    OwnedError error;
    OwnedVariant reply(g_dbus_connection_call_sync(
        client_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", kName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, error.out()));
    // A failed call leaves this at FALSE, so an error counts as "not yet owned" and the loop in
    // SetUp tries again.
    gboolean owned = FALSE;
    if (reply) g_variant_get(reply.get(), "(b)", &owned);
    return owned == TRUE;
  }

  // A property of the Player interface, printed as GVariant text.
  std::string player_property(const char* name) {
    GDBusConnection* client = client_.get();
    // The async policy is needed: a deferred future is never reported as ready by wait_for, and
    // its work would run on this thread inside get(), with nobody serving the context.
    return while_serving(std::async(std::launch::async, [client, name] {
      OwnedError error;
      OwnedVariant reply(g_dbus_connection_call_sync(client, kName, kPath, "org.freedesktop.DBus.Properties", "Get",
                                                     g_variant_new("(ss)", "org.mpris.MediaPlayer2.Player", name),
                                                     G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                     error.out()));
      // The error comes back as text, so a failed comparison in a test prints the reason.
      if (!reply) return "error: " + linux_backend::message_of(error);
      // The reply is a tuple holding a variant, so two steps unwrap it: the first takes the child
      // out of "(v)", the second takes the value out of "v".
      OwnedVariant value(g_variant_get_child_value(reply.get(), 0));
      OwnedVariant inner(g_variant_get_variant(value.get()));
      // FALSE leaves out type annotations. Strings keep their quotes, so a status reads 'Playing'
      // with the quotes included, while a boolean reads plain true.
      linux_backend::OwnedChars text(g_variant_print(inner.get(), FALSE));
      return std::string(text.get());
    }));
  }

  // Calls a method without arguments and accepts any reply type; the answer is "ok" or a text that
  // starts with "error: ".
  std::string call(const char* interface, const char* method) {
    GDBusConnection* client = client_.get();
    return while_serving(std::async(std::launch::async, [client, interface, method] {
      OwnedError error;
      OwnedVariant reply(g_dbus_connection_call_sync(client, kName, kPath, interface, method, nullptr, nullptr,
                                                     G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, error.out()));
      return reply ? std::string("ok") : "error: " + linux_backend::message_of(error);
    }));
  }

  GObjectPtr<GDBusConnection> client_;
  std::unique_ptr<MediaControls> controls_;
  std::vector<MediaAction> actions_;
};

// The last argument is the address of the test's counter. It needs no lock, because GIO delivers
// signals in the main context of the thread that subscribed, which is the test's own.
void count_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer n) {
  ++*static_cast<int*>(n);
}

TEST_F(MprisTest, AClientReadsWhatPlaysAndSendsNext) {
  int changes = 0;
  // The counter is a local variable handed over by address, so the subscription must end before
  // the test returns. The filter names no changed interface, so a signal for any interface on this
  // path counts.
  const guint subscription =
      g_dbus_connection_signal_subscribe(client_.get(), kName, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                         kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, count_signal, &changes, nullptr);

  EXPECT_EQ(player_property("PlaybackStatus"), "'Stopped'");
  NowPlaying now;
  now.state = PlaybackState::Playing;
  now.title = "News One";
  now.artist = "Evening news";
  now.art_url = "http://logo/1.png";
  now.can_next = true;
  controls_->publish(now);

  const std::string metadata = player_property("Metadata");
  // Metadata is a dictionary of variants, which GVariant prints in angle brackets. The artist is a
  // list even for one name, hence the square brackets inside.
  EXPECT_NE(metadata.find("'xesam:title': <'News One'>"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("'xesam:artist': <['Evening news']>"), std::string::npos) << metadata;
  EXPECT_NE(metadata.find("'mpris:artUrl': <'http://logo/1.png'>"), std::string::npos) << metadata;
  EXPECT_EQ(player_property("PlaybackStatus"), "'Playing'");
  EXPECT_EQ(player_property("CanGoNext"), "true");

  EXPECT_EQ(call("org.mpris.MediaPlayer2.Player", "Next"), "ok");
  EXPECT_EQ(call("org.mpris.MediaPlayer2", "Raise"), "ok");
  // The two calls go to different interfaces but must reach the same callback, in the order they
  // were sent. Comparing the whole list also catches an action that is reported twice.
  EXPECT_EQ(actions_, (std::vector<MediaAction>{MediaAction::Next, MediaAction::Raise}));
  // rfind with position 0 gives 0 when the text begins with "error:", so this expects the call to
  // be refused whatever the message says.
  EXPECT_EQ(call("org.mpris.MediaPlayer2.Player", "OpenUri").rfind("error:", 0), 0u);

  // The signal was sent once for the update; reading it back (a round trip
  // on the same connection) makes sure it has arrived.
  EXPECT_EQ(player_property("CanGoPrevious"), "false");
  // An arrived signal still waits in the main context until a turn delivers it. These turns also
  // give a surplus second signal the chance to be counted.
  for (int i = 0; i < 100; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(changes, 1);
  g_dbus_connection_signal_unsubscribe(client_.get(), subscription);
}

}  // namespace
}  // namespace kestro::shell

namespace kestro::shell {
namespace {

// Run with a bus address that leads nowhere: the controls stay silent and
// updates go on being taken.
TEST(MprisWithoutBus, UpdatesAreTakenAndNothingIsAsked) {
  int asked = 0;
  auto controls = make_media_controls([&asked](MediaAction) { ++asked; });
  NowPlaying now;
  now.state = PlaybackState::Playing;
  now.title = "News One";
  // Turning the context between updates lets a failed connection attempt be reported while updates
  // keep coming.
  for (int i = 0; i < 200; ++i) {
    controls->publish(now);
    g_main_context_iteration(nullptr, FALSE);
  }
  // Destroying the controls before the check means that an action asked for during their teardown
  // would be counted too.
  controls.reset();
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace kestro::shell
