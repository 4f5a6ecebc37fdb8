// What the page may not make an external player load. The options and the
// address come from the page (and, through it, from playlists nobody here
// wrote): an option that loads code or files, or an address of one of the
// players' internal sources, would let a script in the page reach the
// machine through the player.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace kestro::player {

// Checks the split extra arguments for mpv. Each must be an option
// ("--name" or "--name=value"; a value is joined with "="), and none may
// load code or files, run a program or write a file of the page's choosing
// (--script*, --scripts, --load-scripts, --ytdl-raw-options, --ytdl-path,
// --include, --config-dir, --use-filedir-conf, --input-conf,
// --input-ipc-*, --input-commands, --glsl-shader*, --load-unsafe-playlists,
// --demuxer-lavf-o*, --stream-lavf-o*, --log-file, --o, --dump-stats,
// --stream-dump, --stream-record, --record-file, --screenshot-dir*,
// --screenshot-template, --watch-later-dir*). Fails with "MPV option not allowed in the extra
// arguments: <argument>" or "MPV extra arguments must be options
// (--name or --name=value): <argument>".
Status check_extra_args(const std::vector<std::string>& args);

// A stream address: http, https, rtmp(s), rtsp(s), rtp, udp, mms(h/t)
// (scheme case-insensitive, followed by "://"), or a local file (an absolute
// path or a file:// address) — never one of the players' own sources (av://,
// lavfi://, edl://, fd://, memory://, screen://, …). Fails with "Not a
// stream address: only http, https, rtmp, rtsp, rtp, udp and mms addresses
// and local files can be played"; the address itself is not repeated (it
// may hold a login).
Status check_address(std::string_view address);

}  // namespace kestro::player
