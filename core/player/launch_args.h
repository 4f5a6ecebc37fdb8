// Command lines of the external players, built from the interface's
// options. Pure: no file system, no clock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/player/native_player_options.h"

namespace kestro::player {

inline constexpr const char* kDefaultUserAgent = "IPTVSmartersPro";
inline constexpr std::uint32_t kDefaultBufferSeconds = 10;
// Below this a start position is not worth resuming.
inline constexpr double kMinResumeSeconds = 30.0;

// Trims white space at both ends, then drops every CR, LF and NUL.
std::string clean_address(std::string_view url);
// An address is handed to a player as a file or URL, never as an option:
// one beginning with "-" is written as a relative path.
std::string address_argument(std::string_view cleaned);
// Shortest decimal form that reads back to the same double (120.0 -> "120").
std::string format_number(double value);
// Splits mpv extra arguments: double quotes group (and are dropped), spaces
// separate, empty arguments are skipped.
std::vector<std::string> split_extra_args(std::string_view text);
// Extra arguments replace the configuration include unless blank.
bool has_extra_args(const std::optional<std::string>& extra);
// mpv's own messages stay visible when the user asked mpv to log.
bool keeps_player_output(const std::optional<std::string>& extra);
bool resumes(const NativePlayerOptions& options);

// The address never goes on a command line, which every user of the machine
// can read: mpv starts idle and gets it over its control socket
// (mpv_load_message), VLC reads it from a playlist file of the user's alone
// (`address_file`, holding address_file_text()).
std::vector<std::string> mpv_arguments(const NativePlayerOptions& options, std::string_view socket_path,
                                       const std::optional<std::filesystem::path>& config_file);
std::string address_file_text(std::string_view url);
std::vector<std::string> vlc_arguments(const NativePlayerOptions& options, std::string_view address_file);
std::vector<std::string> local_file_arguments(std::string_view file_path, std::string_view title);

// Control messages for mpv's socket (without the line feed).
std::string mpv_load_message(std::string_view url);  // the cleaned address
std::string mpv_quit_message();
std::string mpv_seek_message(double position);

}  // namespace kestro::player
