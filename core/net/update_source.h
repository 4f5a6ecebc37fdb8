// Where updates come from and whom they must be signed by: the update
// server's release list and the release key, both fixed when the program is
// built (KESTRO_UPDATE_* in core/net/CMakeLists.txt).
#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"

namespace kestro::net {

struct UpdateSource {
  std::string server;  // "https://host[:port]", no trailing slash needed
  std::string owner;
  std::string repository;
};

// server + "/api/v1/repos/<owner>/<repository>/releases?limit=1".
std::string releases_url(const UpdateSource& source);

// The build's source. A build made with KESTRO_TEST_OVERRIDES lets the
// environment variable KESTRO_UPDATE_SERVER replace the server (tests only).
UpdateSource configured_update_source();

// The release key's OpenPGP packets (armour removed). Fails when the build
// carries none: an update is never installed unchecked. A build made with
// KESTRO_TEST_OVERRIDES reads KESTRO_UPDATE_KEY_FILE instead when it is set.
Result<std::string> configured_release_key();

}  // namespace kestro::net
