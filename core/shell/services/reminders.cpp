/*
 * Checks reminders that arrive as JSON, keeps them in a map and fires them from one background
 * thread. parse_reminder and reminder_key produce the record and the key that schedule stores;
 * loop picks the earliest one, removes it and hands it to the callback. The map and the stop flag
 * are shared between threads under one mutex, and schedule wakes the thread so that it works out
 * its sleep again. Destruction waits for the thread, so a callback that never returns would block
 * it.
 */
#include "core/shell/services/reminders.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kestro::shell {
namespace {

using nlohmann::json;

Result<double> number_field(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number())
    return fail(std::string("Invalid reminder: `") + key + "` must be a number");
  const double value = it->get<double>();
  if (!std::isfinite(value)) return fail(std::string("Invalid reminder: `") + key + "` must be a number");
  return value;
}

Result<std::string> text_field(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string())
    return fail(std::string("Invalid reminder: `") + key + "` must be a text");
  return it->get<std::string>();
}

}  // namespace

double now_ms() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

Result<std::string> reminder_key(const json& id) {
  // dump keeps the quotes of a text, so the number 5 and the text "5" are two different keys.
  if (id.is_number_integer() || id.is_number_unsigned() || id.is_string()) return id.dump();
  // A whole float takes the integer form, so 5.0 and 5 both give the key "5"; 5.5 is refused.
  if (id.is_number_float() && std::isfinite(id.get<double>()) && std::trunc(id.get<double>()) == id.get<double>()) {
    return json(static_cast<std::int64_t>(id.get<double>())).dump();
  }
  return fail("Invalid reminder id: expected a number or a text");
}

Result<Reminder> parse_reminder(const json& value) {
  if (!value.is_object()) return fail("Invalid reminder: expected an object");
  Reminder r;
  const auto id = value.find("id");
  if (id == value.end() || !reminder_key(*id)) return fail("Invalid reminder: `id` must be a number or a text");
  r.id = *id;
  auto title = text_field(value, "program_title");
  if (!title) return fail(title.error());
  auto channel = text_field(value, "channel_name");
  if (!channel) return fail(channel.error());
  auto start = number_field(value, "start_time");
  if (!start) return fail(start.error());
  auto due = number_field(value, "reminder_time");
  if (!due) return fail(due.error());
  r.program_title = std::move(title.value());
  r.channel_name = std::move(channel.value());
  r.start_time = start.value();
  r.reminder_time = due.value();
  return r;
}

json triggered_payload(const Reminder& r) {
  return {
      {"id", r.id}, {"program_title", r.program_title}, {"channel_name", r.channel_name}, {"start_time", r.start_time}};
}

NotificationText reminder_notification(const Reminder& r, double now) {
  // Rounds up: 61 seconds left gives 2 minutes, 60 seconds gives 1, and a start time already
  // reached gives 0 or less.
  const double minutes = std::ceil((r.start_time - now) / 60000.0);
  std::string when;
  if (minutes <= 0) {
    when = "starting now";
  } else if (minutes == 1) {
    when = "starts in 1 minute";
  } else {
    when = "starts in " + std::to_string(static_cast<long long>(minutes)) + " minutes";
  }
  return {r.program_title, r.channel_name.empty() ? when : r.channel_name + " · " + when};
}

// thread_ is declared last in the class, so the mutex, the map and the flag exist before loop
// first touches them.
ReminderScheduler::ReminderScheduler(Fire fire) : fire_(std::move(fire)), thread_([this] { loop(); }) {}

ReminderScheduler::~ReminderScheduler() {
  {
    // Setting the flag under the lock keeps it from falling between the loop's check and its wait,
    // where the wake-up would be lost.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ReminderScheduler::schedule(Reminder reminder, std::string key) {
  {
    std::lock_guard lock(mutex_);
    reminders_.insert_or_assign(std::move(key), std::move(reminder));
  }
  // The new reminder may be due before the one the thread is sleeping for.
  wake_.notify_all();
}

bool ReminderScheduler::cancel(const std::string& key) {
  std::lock_guard lock(mutex_);
  // No wake-up is needed: the thread at worst wakes for a reminder that is gone and sleeps again.
  // One already taken out for firing is not found here and still fires.
  return reminders_.erase(key) > 0;
}

std::size_t ReminderScheduler::pending() const {
  std::lock_guard lock(mutex_);
  return reminders_.size();
}

void ReminderScheduler::loop() {
  // Re-checks at least once a minute, so a change of the wall clock delays
  // a reminder by a minute at most.
  constexpr double kMaxSleepMs = 60'000;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // The map is ordered by key, not by time, hence the scan.
    auto next = std::min_element(reminders_.begin(), reminders_.end(), [](const auto& a, const auto& b) {
      return a.second.reminder_time < b.second.reminder_time;
    });
    const double now = now_ms();
    if (next != reminders_.end() && next->second.reminder_time <= now) {
      // Taken out of the map before unlocking, because another thread may change the map and
      // invalidate `next`. The callback runs unlocked, so it can call schedule or cancel without a
      // deadlock.
      Reminder due = std::move(next->second);
      reminders_.erase(next);
      lock.unlock();
      fire_(due);
      lock.lock();
      continue;
    }
    // A reminder due in 90,000 ms gives a sleep of 60,000 and then a new look; one due in 1,500.2
    // ms gives 1,501, since rounding down would wake the thread just too early.
    const double wait =
        next == reminders_.end() ? kMaxSleepMs : std::min(kMaxSleepMs, next->second.reminder_time - now);
    wake_.wait_for(lock, std::chrono::milliseconds(static_cast<long long>(std::ceil(wait))));
  }
}

}  // namespace kestro::shell
