// The credential store on Linux: the Secret Service (gnome-keyring, KWallet…)
// through libsecret, in the user's default collection.
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/shell/app_config.h"
#include "core/shell/credential_store.h"
#include "core/shell/linux/glib_owned.h"

namespace kestro::shell {
namespace linux_backend {
namespace {

// The schema keeps a bare pointer to its name, so the name is static too and is built first. With
// SECRET_SCHEMA_NONE the name takes part in matching, so only items stored under this bundle id
// are found. The attribute list ends at the null name.
const SecretSchema* schema() {
  static const std::string name(config::kBundleId);
  static const SecretSchema s = {
      name.c_str(),
      SECRET_SCHEMA_NONE,
      {{"playlist_id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &s;
}

// A store that waits for an unlock prompt nobody answers must not hold a
// worker forever: the call is cancelled after a while.
class Deadline {
 public:
  // The thread starts in the constructor's body, when the mutex, the condition and the flag it
  // uses already exist.
  explicit Deadline(std::chrono::seconds limit) : cancellable_(g_cancellable_new()) {
    timer_ = std::thread([this, limit] {
      std::unique_lock lock(mutex_);
      // The wait gives false only when the limit has passed with `done_` still unset, so a stray
      // wake-up does not cancel the call.
      if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) g_cancellable_cancel(cancellable_.get());
    });
  }
  // The flag is set under the lock, so the timer cannot miss it between testing and sleeping. The
  // join makes sure the thread has finished with the cancellable before that is released. A call
  // that ends early therefore does not wait out its limit.
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    timer_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  GCancellable* get() const { return cancellable_.get(); }

 private:
  GObjectPtr<GCancellable> cancellable_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread timer_;
};

constexpr std::chrono::seconds kCallLimit{30};

// The reason text the caller shows for a failed store call.
std::string store_reason(const OwnedError& owned) {
  const GError* error = owned.get();
  if (error == nullptr) return "unknown error";
  // Must come before the domain test below: a cancelled call is also a G_IO_ERROR and would be
  // reported as a missing store.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return "the credential store did not answer in time";
  // No session bus, no Secret Service on it, or no usable collection.
  if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR || error->domain == SECRET_ERROR) {
    return std::string("no credential store is available (") + error->message + ")";
  }
  return error->message;
}

// A looked-up password, wiped when freed.
struct SecretPolicy {
  using Handle = gchar*;
  static constexpr gchar* empty() noexcept { return nullptr; }
  static void release(gchar* text) noexcept { secret_password_free(text); }
};

class SecretServiceStore final : public CredentialStore {
 public:
  Status set(std::string_view playlist_id, std::string_view password) override {
    if (playlist_id.empty()) return fail("Failed to save password: the playlist id is empty");
    const std::string id(playlist_id);
    const std::string secret(password);
    const std::string label = std::string(config::kProductName) + " playlist " + id;
    // The lock comes before the deadline, so time spent waiting for another call does not use up
    // this one's 30 seconds. A queued call can therefore take longer than that in all.
    std::lock_guard lock(mutex_);
    Deadline deadline(kCallLimit);
    OwnedError e;
    // The attributes are name and value pairs closed by a null pointer. Storing under an id that
    // already has an item replaces its password. The label is only what keyring programs display;
    // lookups do not use it.
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                                   deadline.get(), e.out(), "playlist_id", id.c_str(), nullptr);
    if (!ok) return fail("Failed to save password: " + store_reason(e));
    return ok_status();
  }

  Result<std::optional<std::string>> get(std::string_view playlist_id) override {
    if (playlist_id.empty()) return fail("Failed to read password: the playlist id is empty");
    const std::string id(playlist_id);
    std::lock_guard lock(mutex_);
    Deadline deadline(kCallLimit);
    OwnedError e;
    const Owned<SecretPolicy> found(
        secret_password_lookup_sync(schema(), deadline.get(), e.out(), "playlist_id", id.c_str(), nullptr));
    // A null result means either a failure or no such item, so the error has to be tested first.
    // An unknown id is then an empty optional, not a failure.
    if (e) return fail("Failed to read password: " + store_reason(e));
    if (!found) return std::optional<std::string>();
    return std::optional<std::string>(found.get());
  }

  Status remove(std::string_view playlist_id) override {
    if (playlist_id.empty()) return fail("Failed to delete password: the playlist id is empty");
    const std::string id(playlist_id);
    std::lock_guard lock(mutex_);
    Deadline deadline(kCallLimit);
    OwnedError e;
    // The returned flag is ignored because it is also false when nothing matched. Only an error
    // counts, so deleting an absent password succeeds.
    secret_password_clear_sync(schema(), deadline.get(), e.out(), "playlist_id", id.c_str(), nullptr);
    if (e) return fail("Failed to delete password: " + store_reason(e));
    return ok_status();
  }

 private:
  std::mutex mutex_;  // one store call at a time
};

}  // namespace
}  // namespace linux_backend

std::unique_ptr<CredentialStore> make_credential_store() {
  return std::make_unique<linux_backend::SecretServiceStore>();
}

}  // namespace kestro::shell
