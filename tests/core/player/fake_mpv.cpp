// Stand-in for mpv in tests: records its arguments and every message written
// to its control socket (one JSON line each, with the arrival time) in
// mpv-record.jsonl beside itself, and ends on the quit message. Compiled, so
// it listens within milliseconds even on a loaded machine.
// FAKE_MPV_QUIT_MS: on quit it takes that long (as mpv saving its position)
// and records {"saved": true} before it ends; FAKE_MPV_IGNORE_QUIT: it never
// ends by itself.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::ofstream record(fs::absolute(argv[0]).parent_path() / "mpv-record.jsonl", std::ios::app);
  const auto log = [&](const nlohmann::json& entry) { record << entry.dump() << "\n" << std::flush; };

  std::vector<std::string> args(argv + 1, argv + argc);
  std::string path;
  for (const auto& arg : args) {
    if (arg.starts_with("--input-ipc-server=")) path = arg.substr(std::strlen("--input-ipc-server="));
  }
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(server, 8) != 0) {
    return 1;
  }
  log({{"argv", args}});
  for (;;) {
    const int connection = ::accept(server, nullptr, nullptr);
    if (connection < 0) continue;
    std::string data;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(connection, chunk, sizeof(chunk))) > 0) data.append(chunk, static_cast<std::size_t>(n));
    ::close(connection);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    log({{"data", data}, {"time", now}});
    if (data == "{\"command\":[\"quit\"]}\n" && std::getenv("FAKE_MPV_IGNORE_QUIT") == nullptr) {
      if (const char* delay = std::getenv("FAKE_MPV_QUIT_MS")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
        log({{"saved", true}});
      }
      return 0;
    }
  }
}
