// The process runner: what a started program receives, and that it does not
// outlive the application.
#include "core/common/process.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace kestro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RunCaptured, StandardInputOutputAndErrors) {
  struct Case {
    std::vector<std::string> argv;
    std::string input;
    std::string out;
    int exit_status;
  };
  // Larger than any pipe buffer: written while the output is read, or both
  // sides would wait for each other.
  const std::string large(3 * 1024 * 1024, 'k');
  const std::vector<Case> cases = {
      {{"cat"}, "url = \"http://h/get.php?password=secret\"\n", "url = \"http://h/get.php?password=secret\"\n", 0},
      {{"cat"}, large, large, 0},
      {{"cat"}, "", "", 0},
      // A program that reads nothing: the input is dropped, the application lives on.
      {{"sh", "-c", "exit 3"}, large, "", 3},
  };
  for (const auto& c : cases) {
    CaptureOptions options;
    options.input = c.input;
    auto output = run_captured(c.argv, options);
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output->exit_status, c.exit_status) << c.argv.back();
    EXPECT_TRUE(output->out == c.out) << c.argv.back() << ": " << output->out.size() << " bytes";
  }
  EXPECT_EQ(run_captured({"kestro-no-such-program"}).error(), "program not found");
}

TEST(SpawnProcess, PrivateFilesAreTheUsersAlone) {
  const fs::path dir = fs::temp_directory_path() / ("kestro-spawn-" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  for (const bool private_files : {false, true}) {
    const fs::path file = dir / (private_files ? "private" : "shared");
    SpawnRequest request{"sh", {"-c", "exec touch \"$0\"", file.string()}, false, {}};
    request.private_files = private_files;
    const mode_t old = ::umask(022);
    auto pid = spawn_process(request);
    ::umask(old);
    ASSERT_TRUE(pid) << pid.error();
    wait_process(pid.value());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, private_files ? 0600u : 0644u);
  }
  fs::remove_all(dir);
  EXPECT_EQ(spawn_process(SpawnRequest{"kestro-no-such-program", {}, false, {}}).error(), system_reason(ENOENT));
}

// An application that is killed takes its programs with it. The test process
// adopts the orphans (a child subreaper), so it can see how they ended.
TEST(SpawnProcess, ProgramsEndWithTheApplication) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const bool ends_with_application : {true, false}) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t application = ::fork();
    ASSERT_GE(application, 0);
    if (application == 0) {
      SpawnRequest request{"sleep", {"30"}, false, {}};
      request.ends_with_application = ends_with_application;
      const auto started = spawn_process(request);
      const pid_t child = started ? started.value() : -1;
      (void)!::write(report[1], &child, sizeof child);
      ::kill(::getpid(), SIGKILL);  // as if the application crashed
    }
    ::close(report[1]);
    pid_t child = -1;
    ASSERT_EQ(::read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    ::close(report[0]);
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(application, &status, 0);

    // The orphan now belongs to this process. The signal is sent as the
    // application ends; one that stays away stays away.
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + (ends_with_application ? 10s : 300ms);
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    if (ends_with_application) {
      ASSERT_EQ(ended, child) << "the program outlived the application";
      EXPECT_TRUE(WIFSIGNALED(status));
    } else {
      EXPECT_EQ(ended, 0) << "a hand-over to the system must outlive the application";
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace kestro
