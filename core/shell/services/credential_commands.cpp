// Playlist passwords in the platform credential store, with their table rows.
#include "core/shell/services/command_support.h"
#include "core/shell/services/service_commands.h"

namespace kestro::shell::services {
namespace {

// The stored password, or null when there is none.
Outcome get_password(const Args& a, ShellServices& s) {
  // Two layers come back: the outer result fails when the store cannot be read, and the optional
  // inside it is empty when the lookup worked but found no entry. Failure must be ruled out before
  // the optional is looked at.
  auto password = s.credentials->get(a.text("playlistId"));
  if (!password) return fail(password.error());
  return password->has_value() ? value(*password.value()) : null_value();
}

}  // namespace

void add_credential_commands(std::vector<CommandSpec>& table) {
  using enum ArgType;
  const CommandSpec rows[] = {
      {"credential_set",
       {{"playlistId", Text}, {"password", Text}},
       RunMode::Task,
       with_services([](const Args& a, ShellServices& s) {
         // A successful write carries no data, so from() answers null; only a failing store gives
         // the page an error text.
         return from(s.credentials->set(a.text("playlistId"), a.text("password")));
       })},
      {"credential_get", {{"playlistId", Text}}, RunMode::Task, with_services(get_password)},
      {"credential_delete", {{"playlistId", Text}}, RunMode::Task, with_services([](const Args& a, ShellServices& s) {
         return from(s.credentials->remove(a.text("playlistId")));
       })},
  };
  // Appended at the end, so rows that other command families already added stay in place.
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

}  // namespace kestro::shell::services
