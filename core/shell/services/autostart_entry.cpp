#include "core/shell/services/autostart_entry.h"

namespace kestro::shell {
namespace {

// Values of desktop entries are single lines; a line break would start a
// new key.
std::string one_line(std::string_view text) {
  std::string out;
  for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
  return out;
}

}  // namespace

std::string desktop_exec_value(std::string_view executable) {
  // Inside double quotes, ", `, $ and \ are escaped with a backslash; then
  // the value as a whole escapes each backslash once more, and % is doubled
  // so it is not read as a field code.
  std::string quoted = "\"";
  for (char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '%') {
      value += "%%";
    } else if (c == '\n' || c == '\r') {
      value += ' ';
    } else {
      value += c;
    }
  }
  return value;
}

std::string autostart_desktop_entry(std::string_view name, std::string_view comment, std::string_view executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         one_line(name) +
         "\n"
         "Comment=" +
         one_line(comment) +
         "\n"
         "Exec=" +
         desktop_exec_value(executable) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool desktop_entry_active(std::string_view contents) {
  bool in_main_group = false;
  while (!contents.empty()) {
    const auto end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    contents = end == std::string_view::npos ? std::string_view() : contents.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.starts_with('[')) {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

}  // namespace kestro::shell
