/*
 * Supplies the release list's address and the signing key from values fixed at build time, with
 * environment overrides compiled in only for test builds. Both configured functions start from the
 * built-in value and let test_override replace it.
 */
#include "core/net/update_source.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/net/update_signature.h"

namespace kestro::net {

// The key file named at build time, as bytes (release_key.cpp, generated).
std::string_view embedded_release_key();

namespace {

#ifdef KESTRO_TEST_OVERRIDES
// A variable that is set but empty counts as unset, so the built-in value stays.
const char* test_override(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}
#else
const char* test_override(const char*) { return nullptr; }
#endif

}  // namespace

std::string releases_url(const UpdateSource& source) {
  std::string server = source.server;
  while (!server.empty() && server.back() == '/') server.pop_back();
  return server + "/api/v1/repos/" + source.owner + "/" + source.repository + "/releases?limit=1";
}

UpdateSource configured_update_source() {
  UpdateSource source{KESTRO_UPDATE_SERVER, KESTRO_UPDATE_OWNER, KESTRO_UPDATE_REPOSITORY};
  if (const char* server = test_override("KESTRO_UPDATE_SERVER")) source.server = server;
  return source;
}

Result<std::string> configured_release_key() {
  std::string key(embedded_release_key());
  if (const char* path = test_override("KESTRO_UPDATE_KEY_FILE")) {
    std::ifstream in(path, std::ios::binary);
    // The file replaces the embedded key entirely: if it cannot be read, the key is empty and the
    // next test fails.
    key.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // dearmor would hand empty input back as a success, so this must come first.
  if (key.empty()) return fail(std::string(kSignatureFailure) + "this build carries no release key");
  auto packets = dearmor(key);
  if (!packets) return fail(std::string(kSignatureFailure) + packets.error());
  return packets;
}

}  // namespace kestro::net
