// The application's single external-player controller.
#pragma once

#include "core/common/event_sink.h"
#include "core/player/player_control.h"

namespace kestro::player {

// Created on first use with the shell's event sink, which lives as long as
// the application.
PlayerControl& app_player(EventSink& events);
// The stop procedure for the shell's window-destroyed hook; does nothing
// when no player command has run yet.
void stop_app_player();

}  // namespace kestro::player
