/*
 * Maps the various spellings of a processor architecture to one name each and returns an unknown
 * one unchanged.
 */
#include <string>

#include "core/shell/system_info.h"

namespace kestro::shell {

std::string normalize_arch(std::string_view machine) {
  if (machine == "x86_64" || machine == "amd64" || machine == "x64") return "x86_64";
  if (machine == "aarch64" || machine == "arm64" || machine == "armv8l") return "aarch64";
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return "x86";
  // Matches by prefix, so "armv7l" gives "arm", while "armv6l" falls through unchanged.
  if (machine.starts_with("armv7") || machine == "armhf") return "arm";
  return std::string(machine);
}

}  // namespace kestro::shell
