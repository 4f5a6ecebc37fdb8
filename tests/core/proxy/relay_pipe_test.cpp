/*
 * Checks the bounded queue between a pushing thread and a writer that takes pieces, writes them
 * and then releases their bytes. Bytes count against the limit until they are released, so a full
 * pipe holds push() back even after take(). A push asks for a wake-up only when the writer is
 * idle, as on a fresh pipe or after an empty take(). Cancelling ends a waiting push and refuses
 * later ones.
 */
#include "core/proxy/relay_pipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kestro::proxy {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

TEST(RelayPipe, ProducerWaitsForTheWriterToFreeRoom) {
  RelayPipe pipe(10);
  EXPECT_EQ(pipe.push("0123456789"), RelayPipe::Push::QueuedWakeWriter);
  std::atomic<bool> pushed{false};
  std::thread producer([&] {
    pipe.push("more");
    pushed = true;
  });
  // Gives the producer time to reach its wait: ten queued bytes already fill the limit of 10, so
  // four more cannot enter.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(pushed);  // the limit holds it back
  auto taken = pipe.take();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_FALSE(pushed);  // taken but not yet written
  pipe.release(taken.front().size());
  EXPECT_TRUE(eventually([&] { return pushed.load(); }));
  producer.join();
  EXPECT_EQ(pipe.take(), std::vector<std::string>{"more"});
}

TEST(RelayPipe, WakesAnIdleWriterOnce) {
  RelayPipe pipe(1000);
  EXPECT_TRUE(pipe.take().empty());  // idle
  EXPECT_EQ(pipe.push("a"), RelayPipe::Push::QueuedWakeWriter);
  EXPECT_EQ(pipe.push("b"), RelayPipe::Push::Queued);
  EXPECT_EQ(pipe.take().size(), 2u);
  EXPECT_EQ(pipe.push("c"), RelayPipe::Push::Queued);  // the writer is busy, it will take() again
}

TEST(RelayPipe, CancelReleasesABlockedProducer) {
  RelayPipe pipe(1);
  pipe.push("x");
  std::atomic<int> result{-1};
  std::thread producer([&] { result = static_cast<int>(pipe.push("y")); });
  std::this_thread::sleep_for(20ms);
  pipe.cancel();
  producer.join();
  EXPECT_EQ(result, static_cast<int>(RelayPipe::Push::Cancelled));
  EXPECT_EQ(pipe.push("z"), RelayPipe::Push::Cancelled);
}

}  // namespace
}  // namespace kestro::proxy
