// Folders only the user can enter, for what other users of the machine must
// not reach: mpv's control socket, the address handed to a player, the
// position file (stream addresses with their logins).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace kestro::player {

// Makes `folder` (and its missing parents) and leaves it a directory of
// this user with mode 0700, tightening one that was looser. Fails when it is
// a link, not a directory, or someone else's.
Status ensure_private_folder(const std::filesystem::path& folder);

// The application's runtime folder for its players: "kestroipt" in
// $XDG_RUNTIME_DIR (the user's own 0700 folder) when that is set and
// absolute, else a fresh 0700 folder made once per run in `temp_folder`
// (never a predictable name in a shared folder).
Result<std::filesystem::path> runtime_folder(const std::optional<std::string>& xdg_runtime_dir,
                                             const std::filesystem::path& temp_folder);

// A new 0700 folder inside `parent`, named `prefix` and six random
// characters (one per launch: its socket and address file).
Result<std::filesystem::path> new_private_folder(const std::filesystem::path& parent, std::string_view prefix);

// Creates `file` with mode 0600 holding `text`, replacing nothing: the name
// must be new. Used for the address handed to a player.
Status write_private_file(const std::filesystem::path& file, const std::string& text);

// Leaves an existing file of this user with mode 0600 (a missing one is fine).
void tighten_file(const std::filesystem::path& file);

}  // namespace kestro::player
