/*
 * Builds the controller in a function-local static and publishes its address atomically, so
 * stopping can find it without creating one.
 */
#include "core/player/app_player.h"

#include <atomic>

namespace kestro::player {
namespace {
std::atomic<PlayerControl*> g_created{nullptr};
}

PlayerControl& app_player(EventSink& events) {
  static PlayerControl control(PlayerEnvironment::current(), events);
  g_created.store(&control);
  return control;
}

void stop_app_player() {
  if (auto* control = g_created.load()) control->stop();
}

}  // namespace kestro::player
