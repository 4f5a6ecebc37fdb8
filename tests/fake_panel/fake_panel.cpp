/*
 * Runs the Python panel server as a child process and talks to it over loopback. The constructor
 * spawns it with pipes on its standard input and output, then blocks until it prints one JSON line
 * with its ports, which the URLs and control requests need. The destructor closes the input pipe,
 * sends SIGTERM and waits for the child.
 */
#include "tests/fake_panel/fake_panel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace kestro::testing {
namespace {

// End of file or a read error returns what has arrived so far, so a child that dies early yields a
// short line, which the constructor rejects, instead of a hang.
std::string read_line(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return line;
    line.push_back(c);
  }
  return line;
}

}  // namespace

FakePanel::FakePanel(const Options& options) {
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv_text = {"python3", KESTRO_FAKE_PANEL_SCRIPT, "--exit-on-stdin-close", "--data-dir",
                                        KESTRO_SHARED_DATA_DIR};
  if (options.tls) argv_text.push_back("--tls");
  if (!options.update_dir.empty()) {
    argv_text.push_back("--update-dir");
    argv_text.push_back(options.update_dir);
  }
  for (const auto& account : options.accounts) {
    argv_text.push_back("--account");
    argv_text.push_back(account);
  }
  // These pointers lead into the strings of argv_text, so they are taken only after its last
  // push_back: growing the vector could move the strings.
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  // If the child kept the write end of its own standard input, it would never see that input
  // close.
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  // With this write end still open here, read_line would wait forever for a child that ended
  // without printing.
  close(out_pipe[1]);
  stdin_fd_ = in_pipe[1];
  // Programs this process starts later must not inherit the write end, or they would hold the
  // server's input open after the test process is gone.
  fcntl(stdin_fd_, F_SETFD, FD_CLOEXEC);
  if (rc != 0) throw std::runtime_error("cannot start the fake panel");

  const std::string line = read_line(out_pipe[0]);
  close(out_pipe[0]);
  // Parsing without exceptions turns a bad line into a value that is no object, so the error below
  // can quote the line.
  const auto ports = nlohmann::json::parse(line, nullptr, false);
  if (!ports.is_object() || !ports["port"].is_number()) throw std::runtime_error("fake panel did not start: " + line);
  port_ = ports["port"].get<int>();
  if (ports["tls_port"].is_number()) tls_port_ = ports["tls_port"].get<int>();
}

FakePanel::~FakePanel() {
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the child so that no zombie stays behind.
    waitpid(pid_, &status, 0);
  }
}

std::string FakePanel::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

std::string FakePanel::tls_url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(tls_port_) + path;
}

// A bare socket request, so the control routes never depend on the client
// under test.
std::string FakePanel::control(const std::string& path) const {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port_));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    throw std::runtime_error("cannot reach the fake panel");
  }
  // "Connection: close" matters: the loop below reads until the server closes the connection and
  // looks at no content length.
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  (void)!write(fd, request.data(), request.size());
  std::string response;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) response.append(buffer, static_cast<size_t>(n));
  close(fd);
  const auto body = response.find("\r\n\r\n");
  // Skips the four bytes of the blank line: in "HTTP/1.1 200 OK\r\n\r\n[]" the match is at 15 and
  // the body starts at 19.
  return body == std::string::npos ? std::string() : response.substr(body + 4);
}

nlohmann::json FakePanel::requests() const { return nlohmann::json::parse(control("/__requests")); }

void FakePanel::reset() const { control("/__reset"); }

std::string FakePanel::header_block(const nlohmann::json& request) {
  std::string block;
  for (const auto& h : request["headers"]) block += h[0].get<std::string>() + ": " + h[1].get<std::string>() + "\n";
  return block;
}

// The result points into `request`, which must outlive it. Names match without regard to case; the
// size check comes first because std::equal reads as many characters from `name` as `key` has.
const nlohmann::json* FakePanel::header(const nlohmann::json& request, const std::string& name) {
  for (const auto& h : request["headers"]) {
    const auto& key = h[0].get_ref<const std::string&>();
    if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(),
                                                [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return &h[1];
    }
  }
  return nullptr;
}

}  // namespace kestro::testing
