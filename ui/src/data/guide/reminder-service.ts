// The reminder service: stores a reminder, hands it to the core, which sends
// "reminder-triggered" when it is due, and registers stored ones again at start.
import { notifications, reminders as coreReminders, type TriggeredReminder as CoreTriggered } from "../../shell";
import { indexedDbReminderStore, type ReminderRecord, type ReminderRecordStore } from "./reminder-store";

const TAG = "[ReminderService]";
const MINUTE = 60_000;
const HOUR = 3_600_000;

export interface TriggeredProgramme {
  id: number | string;
  programTitle: string;
  channelName: string;
  startTime: number;
  notified: true;
}

export interface ReminderServiceDeps {
  store: ReminderRecordStore;
  core: Pick<typeof coreReminders, "schedule" | "cancel" | "onTriggered">;
  permission: {
    /** The web view's own answer: "granted", "denied", or "default" (not decided). */
    page(): NotificationPermission | undefined;
    shellGranted(): Promise<boolean>;
    request(): Promise<string>;
  };
  now(): number;
}

export interface AddReminder {
  programTitle: string;
  channelName: string;
  startTime: number;
  leadMinutes?: number;
  programId?: string;
  channelId?: string;
}

export class ReminderService {
  private unlisten: (() => void) | null = null;

  constructor(private readonly deps: ReminderServiceDeps) {}

  /** Every stored record (the notification centre lists the pending ones). */
  allReminders(): Promise<ReminderRecord[]> {
    return this.deps.store.all();
  }

  async start(onReminder: (reminder: TriggeredProgramme) => void): Promise<void> {
    console.log(`${TAG} Starting reminder service...`);
    await this.checkPermission();
    this.unlisten?.();
    this.unlisten = this.deps.core.onTriggered((event: CoreTriggered) => {
      console.log(`${TAG} Reminder triggered:`, event.id);
      onReminder({
        id: event.id,
        programTitle: event.program_title,
        channelName: event.channel_name,
        startTime: event.start_time,
        notified: true,
      });
    });
    await this.reregister();
    console.log(`${TAG} Reminder service started successfully`);
  }

  stop(): void {
    this.unlisten?.();
    this.unlisten = null;
  }

  private async checkPermission(): Promise<void> {
    try {
      const page = this.deps.permission.page();
      let granted =
        page !== undefined && page !== "default" ? page === "granted" : await this.deps.permission.shellGranted();
      if (!granted) granted = (await this.deps.permission.request()) === "granted";
      if (!granted) console.warn(`${TAG} Notification permission not granted`);
    } catch (error) {
      console.error(`${TAG} Error checking notification permission:`, error);
    }
  }

  private async reregister(): Promise<void> {
    try {
      const now = this.deps.now();
      const pending = (await this.deps.store.all()).filter((r) => !r.notified && r.startTime > now);
      console.log(`${TAG} Reloading ${pending.length} pending reminders...`);
      for (const r of pending) {
        if (r.reminderTime > now) {
          await this.schedule(r);
          console.log(`${TAG} Scheduled reminder ID ${r.id} for ${new Date(r.reminderTime).toLocaleString()}`);
        } else {
          console.log(`${TAG} Skipping past reminder ID ${r.id}`);
        }
      }
    } catch (error) {
      console.error(`${TAG} Error reloading reminders:`, error);
    }
  }

  private schedule(r: Pick<ReminderRecord, "id" | "programTitle" | "channelName" | "startTime" | "reminderTime">) {
    return this.deps.core.schedule({
      id: r.id,
      program_title: r.programTitle,
      channel_name: r.channelName,
      start_time: r.startTime,
      reminder_time: r.reminderTime,
    });
  }

  async addReminder(input: AddReminder): Promise<number> {
    const now = this.deps.now();
    const reminderTime = input.startTime - (input.leadMinutes ?? 15) * MINUTE;
    const record = {
      programId: input.programId || `prog-${now}`,
      channelId: input.channelId ?? "",
      channelName: input.channelName,
      programTitle: input.programTitle,
      startTime: input.startTime,
      endTime: input.startTime + HOUR,
      reminderTime,
    };
    const id = await this.deps.store.add(record);
    console.log(`${TAG} Added reminder ID ${id} to database`);
    if (reminderTime > now) await this.schedule({ id, ...record });
    else console.log(`${TAG} Reminder ID ${id} is in the past, not scheduling`);
    return id;
  }

  /** Withdraws it from the core first: a failed cancel keeps the record. */
  async removeReminder(id: number): Promise<void> {
    await this.deps.core.cancel(id);
    await this.deps.store.remove(id);
  }

  getReminderForProgram(programId: string): Promise<ReminderRecord | null> {
    return this.deps.store.firstForProgram(programId);
  }

  async hasReminder(programId: string): Promise<boolean> {
    return (await this.deps.store.firstForProgram(programId)) !== null;
  }
}

/** The one service of the running interface. */
export const reminderService = new ReminderService({
  store: indexedDbReminderStore(),
  core: coreReminders,
  permission: {
    page: () => (typeof Notification === "undefined" ? undefined : Notification.permission),
    shellGranted: () => notifications.isPermissionGranted(),
    request: () => notifications.requestPermission(),
  },
  now: Date.now,
});
