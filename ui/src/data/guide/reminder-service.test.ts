import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ScheduledReminder, TriggeredReminder } from "../../shell";
import { ReminderService, type ReminderServiceDeps } from "./reminder-service";
import type { ReminderRecord, ReminderRecordStore } from "./reminder-store";

const NOW = Date.parse("2026-12-01T20:00:00Z");
const MIN = 60_000;

function memoryStore(): ReminderRecordStore & { records: ReminderRecord[] } {
  const records: ReminderRecord[] = [];
  let last = 0;
  return {
    records,
    add: async (r) => {
      records.push({ ...r, id: ++last, notified: false, createdAt: NOW });
      return last;
    },
    remove: async (id) => {
      const at = records.findIndex((r) => r.id === id);
      if (at >= 0) records.splice(at, 1);
    },
    firstForProgram: async (programId) => records.find((r) => r.programId === programId) ?? null,
    all: async () => [...records],
  };
}

let store: ReturnType<typeof memoryStore>;
let scheduled: ScheduledReminder[];
let trigger: (event: TriggeredReminder) => void;
let deps: ReminderServiceDeps;

beforeEach(() => {
  store = memoryStore();
  scheduled = [];
  deps = {
    store,
    core: {
      schedule: async (r) => {
        scheduled.push(r);
        return null;
      },
      cancel: async () => null,
      onTriggered: (handler) => {
        trigger = handler;
        return () => {};
      },
    },
    permission: { page: () => "granted", shellGranted: async () => true, request: async () => "granted" },
    now: () => NOW,
  };
  vi.spyOn(console, "log").mockImplementation(() => {});
});

describe("reminders", () => {
  it.each([
    [60, true],
    [3, false], // its reminder time, 5 minutes before, has passed
  ])("one set %i minutes before the start is scheduled: %s, and stored either way", async (minutes, isScheduled) => {
    const service = new ReminderService(deps);
    const id = await service.addReminder({
      programTitle: "News &amp; Weather",
      channelName: "BBC One",
      startTime: NOW + minutes * MIN,
      leadMinutes: 5,
      programId: "bbc1-1",
      channelId: "bbc1.uk",
    });
    expect(store.records[0]).toMatchObject({
      id,
      programId: "bbc1-1",
      reminderTime: NOW + (minutes - 5) * MIN,
      endTime: NOW + minutes * MIN + 60 * MIN,
      notified: false,
    });
    expect(scheduled.length === 1).toBe(isScheduled);
    if (isScheduled) {
      expect(scheduled[0]).toEqual({
        id,
        program_title: "News &amp; Weather",
        channel_name: "BBC One",
        start_time: NOW + minutes * MIN,
        reminder_time: NOW + (minutes - 5) * MIN,
      });
    }
    expect(await service.hasReminder("bbc1-1")).toBe(true);
  });

  it("at start registers again only reminders still ahead, and passes triggered ones on", async () => {
    const add = (startTime: number, reminderTime: number) =>
      store.add({
        programId: `p${startTime}`,
        channelId: "",
        channelName: "C",
        programTitle: "T",
        startTime,
        endTime: 0,
        reminderTime,
      });
    const dueInAnHour = await add(NOW + 75 * MIN, NOW + 60 * MIN);
    await add(NOW - MIN, NOW - 16 * MIN); // programme started
    await add(NOW + 2 * MIN, NOW - 3 * MIN); // too late to remind
    const seen: unknown[] = [];
    await new ReminderService(deps).start((r) => seen.push(r));
    expect(scheduled.map((r) => r.id)).toEqual([dueInAnHour]);
    trigger({ id: 1, program_title: "T", channel_name: "C", start_time: NOW });
    expect(seen).toEqual([{ id: 1, programTitle: "T", channelName: "C", startTime: NOW, notified: true }]);
  });

  it("asks for the notification permission when undecided, and starts either way", async () => {
    const request = vi.fn(async () => "denied");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    deps.permission = { page: () => "default", shellGranted: async () => false, request };
    await new ReminderService(deps).start(() => {});
    expect(request).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith("[ReminderService] Notification permission not granted");
  });

  it("keeps a reminder whose cancellation the core refuses", async () => {
    const service = new ReminderService({
      ...deps,
      core: { ...deps.core, cancel: async () => Promise.reject("no such reminder") },
    });
    const id = await service.addReminder({ programTitle: "T", channelName: "C", startTime: NOW + 60 * MIN });
    await expect(service.removeReminder(id)).rejects.toBe("no such reminder");
    expect(store.records).toHaveLength(1);
    const working = new ReminderService(deps);
    await working.removeReminder(id);
    expect(store.records).toHaveLength(0);
  });
});
