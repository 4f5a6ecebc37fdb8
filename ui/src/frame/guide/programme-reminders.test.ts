import { describe, expect, it, vi } from "vitest";
import { toggleReminder } from "./programme-reminders";

const programme = {
  id: "bbc1-1741003200000",
  title: "Tom & Jerry",
  description: "",
  start: new Date(2025, 2, 3, 14, 5).getTime(),
  end: 0,
};
const channel = { name: "BBC One", id: "7" };

function service(fail = false) {
  return {
    addReminder: vi.fn(async () => (fail ? Promise.reject(new Error("store down")) : 41)),
    removeReminder: vi.fn(async () => (fail ? Promise.reject(new Error("core down")) : undefined)),
    allReminders: vi.fn(async () => []),
  };
}

describe("the guide's reminder bell", () => {
  it("sets a reminder 5 minutes before, then removes it", async () => {
    const s = service();
    const set = await toggleReminder(s, new Map(), programme, channel);
    expect(s.addReminder).toHaveBeenCalledWith({
      programTitle: "Tom & Jerry",
      channelName: "BBC One",
      startTime: programme.start,
      leadMinutes: 5,
      programId: programme.id,
      channelId: "7",
    });
    expect(set.toast).toMatchObject({
      title: "🔔 Reminder Set",
      message: "Tom & Jerry at 2:05 PM\nYou'll be notified 5 minutes before",
      duration: 5000,
    });
    const removed = await toggleReminder(s, set.reminders, programme, channel);
    expect(s.removeReminder).toHaveBeenCalledWith(41);
    expect(removed.toast).toMatchObject({ title: "🔕 Reminder Removed", message: "Tom & Jerry" });
    expect(removed.reminders.size).toBe(0);
  });

  it.each([
    ["setting", new Map()],
    ["removing", new Map([[programme.id, { id: 41 }]])],
  ])("a failure in %s keeps the map and says so", async (_, reminders) => {
    const outcome = await toggleReminder(service(true), reminders, programme, channel);
    expect(outcome.reminders).toBe(reminders);
    expect(outcome.toast).toMatchObject({
      type: "error",
      title: "❌ Failed",
      message: "Could not set reminder. Please try again.",
    });
  });
});
