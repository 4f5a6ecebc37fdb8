// The contents of the XDG autostart entry (a desktop entry file).
#pragma once

#include <string>
#include <string_view>

namespace kestro::shell {

// A desktop entry that starts `executable` with no arguments.
std::string autostart_desktop_entry(std::string_view name, std::string_view comment, std::string_view executable);

// Whether an entry is in force: desktops switch an entry off by adding
// "Hidden=true" or "X-GNOME-Autostart-enabled=false" to it.
bool desktop_entry_active(std::string_view contents);

// The Exec value for one program path, quoted and escaped as desktop
// entries require.
std::string desktop_exec_value(std::string_view executable);

}  // namespace kestro::shell
