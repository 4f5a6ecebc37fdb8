// Text files and folders in the interface's scope, with their table rows.
#include "core/shell/services/command_support.h"
#include "core/shell/services/file_service.h"
#include "core/shell/services/service_commands.h"

namespace kestro::shell {

// The data folder appears twice on purpose: as the base it turns "notes/a.txt" into a path below
// the data folder, and as a root it makes that same path pass the scope check. An absolute path
// skips the base and has to lie under one of the four roots.
PathScope interface_file_scope(const AppFolders& folders) {
  return {folders.data, {folders.data, folders.home, folders.downloads, folders.temp}};
}

namespace services {

void add_file_commands(std::vector<CommandSpec>& table) {
  using enum ArgType;
  const CommandSpec rows[] = {
      {"read_text_file", {{"path", Text}}, RunMode::Task, with_services([](const Args& a, ShellServices& s) {
         return answer(files::read_text(a.text("path"), s.file_scope));
       })},
      {"write_text_file",
       {{"path", Text}, {"contents", Text}},
       RunMode::Task,
       with_services([](const Args& a, ShellServices& s) {
         return from(files::write_text(a.text("path"), a.text("contents"), s.file_scope));
       })},
      {"create_dir", {{"path", Text}}, RunMode::Task, with_services([](const Args& a, ShellServices& s) {
         return from(files::create_dir(a.text("path"), s.file_scope));
       })},
      {"path_exists", {{"path", Text}}, RunMode::Task, with_services([](const Args& a, ShellServices& s) {
         // A refused path and a missing one both answer false here rather than failing, so the
         // page cannot tell the two apart from this command.
         return value(files::exists(a.text("path"), s.file_scope));
       })},
      {"remove_path", {{"path", Text}}, RunMode::Task, with_services([](const Args& a, ShellServices& s) {
         return from(files::remove(a.text("path"), s.file_scope));
       })},
  };
  // The local array is copied into the table, so the handlers outlive this function.
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

}  // namespace services
}  // namespace kestro::shell
