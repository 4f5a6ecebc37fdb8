/*
 * Checks that reminders are scheduled, replaced, cancelled and fired, using real waiting time.
 * Commands go through the dispatcher of the shared fixture to a ReminderScheduler, whose callback
 * emits a "reminder-triggered" event into the recorder, and fired() reads the payloads back from
 * there. Malformed input is checked by its exact error text. The notification wording is tested
 * apart from this, with plain values and no scheduler.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "services_fixture.h"

namespace kestro::shell {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class RemindersTest : public testing::ServicesTest {
 protected:
  // The base fixture sets no scheduler, so it is added here. The callback uses the recorder of the
  // base class, which is already constructed at this point.
  RemindersTest() {
    services.reminders = std::make_unique<ReminderScheduler>(
        [this](const Reminder& r) { events.emit("reminder-triggered", triggered_payload(r)); });
  }
  // The programme starts 300000 ms, or five minutes, after the reminder is due: a reminder due at
  // now + 1000 has a start time of now + 301000.
  static json reminder(int id, double due_ms, const char* title = "News") {
    return {{"id", id},
            {"program_title", title},
            {"channel_name", "BBC One"},
            {"start_time", due_ms + 300000},
            {"reminder_time", due_ms}};
  }
  // Copies the payloads under the recorder's lock, so a test can inspect them while further events
  // may still arrive.
  std::vector<json> fired() {
    std::lock_guard lock(events.mutex);
    std::vector<json> out;
    for (const auto& [name, payload] : events.received) {
      if (name == "reminder-triggered") out.push_back(payload);
    }
    return out;
  }
};

TEST_F(RemindersTest, ADueReminderFiresOnceAndACancelledOneNever) {
  const double now = now_ms();
  EXPECT_EQ(ok("schedule_reminder", {{"reminder", reminder(1, now + 1000)}}), json(nullptr));
  ok("schedule_reminder", {{"reminder", reminder(2, now + 1000)}});
  EXPECT_EQ(ok("cancel_reminder", {{"reminderId", 2}}), json(nullptr));
  // Rescheduling an id replaces it.
  ok("schedule_reminder", {{"reminder", reminder(3, now + 60000, "Old")}});
  ok("schedule_reminder", {{"reminder", reminder(3, now + 1200, "New")}});

  // The first look comes after about 600 ms, before the earliest due time of 1000 ms. The second
  // comes after about 2200 ms, when the reminders due at 1000 and 1200 ms must both have fired.
  std::this_thread::sleep_for(600ms);
  EXPECT_TRUE(fired().empty());
  std::this_thread::sleep_for(1600ms);
  const auto payloads = fired();
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(
      payloads[0],
      json({{"id", 1}, {"program_title", "News"}, {"channel_name", "BBC One"}, {"start_time", now + 1000 + 300000}}));
  EXPECT_EQ(payloads[1]["id"], 3);
  EXPECT_EQ(payloads[1]["program_title"], "New");
  // The "Old" entry for id 3 was due only after 60 seconds, so it could not have fired yet in any
  // case. The zero proves that it was replaced and is not still waiting.
  EXPECT_EQ(services.reminders->pending(), 0u);
}

TEST_F(RemindersTest, BadRemindersFailWithAText) {
  EXPECT_EQ(error("schedule_reminder", {{"reminder", {{"id", 1}}}}),
            "Failed to schedule reminder: Invalid reminder: `program_title` must be a text");
  EXPECT_EQ(error("schedule_reminder", {{"reminder", {{"id", {1}}}}}),
            "Failed to schedule reminder: Invalid reminder: `id` must be a number or a text");
  json no_time = reminder(1, 0);
  no_time.erase("reminder_time");
  EXPECT_EQ(error("schedule_reminder", {{"reminder", no_time}}),
            "Failed to schedule reminder: Invalid reminder: `reminder_time` must be a number");
  EXPECT_EQ(error("cancel_reminder", {{"reminderId", json::object()}}),
            "Failed to cancel reminder: Invalid reminder id: expected a number or a text");
  // Cancelling an id that was not scheduled is a success, so a caller need not know whether the
  // reminder has already fired.
  EXPECT_EQ(ok("cancel_reminder", {{"reminderId", 404}}), json(nullptr));
}

TEST(ReminderNotification, NamesTheProgrammeChannelAndMinutesLeft) {
  // The programme starts at 600000 ms. At 300000 five minutes are left; at 540001 there are 59999
  // ms left, which still reads as 1 minute; at 660000 the start has passed.
  Reminder r{1, "News", "BBC One", 10 * 60000.0, 0};
  EXPECT_EQ(reminder_notification(r, 5 * 60000.0).body, "BBC One · starts in 5 minutes");
  EXPECT_EQ(reminder_notification(r, 9 * 60000.0 + 1).body, "BBC One · starts in 1 minute");
  EXPECT_EQ(reminder_notification(r, 11 * 60000.0).body, "BBC One · starting now");
  EXPECT_EQ(reminder_notification(r, 0).title, "News");
}

}  // namespace
}  // namespace kestro::shell
