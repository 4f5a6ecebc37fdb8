// The platform's credential store (the Secret Service on Linux, the
// keychain on macOS): one password per playlist id, under the application's
// service name. Passwords pass through here and nowhere else in the core;
// they are never logged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace kestro::shell {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Calls block (the store may be another process); any thread.
  virtual Status set(std::string_view playlist_id, std::string_view password) = 0;
  // nullopt when the store holds no password for the id.
  virtual Result<std::optional<std::string>> get(std::string_view playlist_id) = 0;
  // Deleting an id that has no password succeeds.
  virtual Status remove(std::string_view playlist_id) = 0;
};

// The store of the platform this program was built for.
std::unique_ptr<CredentialStore> make_credential_store();

}  // namespace kestro::shell
