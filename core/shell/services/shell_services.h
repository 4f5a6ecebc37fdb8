// The services the shell offers the interface besides the window: the SQL
// facility, files in scope, the credential store, start with system,
// reminders and the desktop's media controls. One instance lives as long as the application.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/shell/autostart.h"
#include "core/shell/credential_store.h"
#include "core/shell/folders.h"
#include "core/shell/media_controls.h"
#include "core/shell/services/checked_update.h"
#include "core/shell/services/path_scope.h"
#include "core/shell/services/programme_search.h"
#include "core/shell/services/reminders.h"
#include "core/shell/services/sql_facility.h"

namespace kestro::shell {

struct ShellServices {
  AppFolders folders;
  PathScope file_scope;
  std::vector<std::string> launch_args;  // for a relaunch
  std::unique_ptr<sql::SqlFacility> sql;
  sql::ProgrammeSearch programme_search;  // over the guide rows in `sql`
  std::unique_ptr<CredentialStore> credentials;
  std::unique_ptr<Autostart> autostart;
  std::unique_ptr<ReminderScheduler> reminders;
  std::unique_ptr<MediaControls> media;  // absent in tests that do not need it
  CheckedUpdate checked_update;
};

// Where download_update writes the installer: a folder of the application's
// own, never a path the page names.
inline std::filesystem::path update_folder(const AppFolders& folders) { return folders.data / "updates"; }

// File access for the interface: relative paths under the application data
// folder; the data, home, downloads and temporary folders at any depth.
PathScope interface_file_scope(const AppFolders& folders);

}  // namespace kestro::shell
