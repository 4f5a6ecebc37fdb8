// The bell on a programme that has not started: sets a reminder 5 minutes
// before it, or removes the one it has, and says so in a toast. Shared by the
// guide view and the mini guide of Live TV.
import { useCallback, useEffect, useState } from "react";
import type { ReminderRecord } from "../../data/guide/reminder-store";
import { reminderService, type ReminderService } from "../../data/guide/reminder-service";
import { decodeDisplayText } from "../decode-display-text";
import { showToast, type ToastInput } from "../toasts/toast";

export type ReminderMap = ReadonlyMap<string, ReminderRecord | { id: number }>;
type Service = Pick<ReminderService, "addReminder" | "removeReminder" | "allReminders">;

/** A programme that can carry a reminder: its id, title and start (ms). */
export interface RemindableProgramme {
  id: string;
  title: string;
  start: number;
}

/** "10:05 AM" with the hour as it comes, for the reminder toast. */
export const reminderTime = (time: number) =>
  new Date(time).toLocaleTimeString("en-US", { hour: "numeric", minute: "2-digit" });

const TOAST_MS = 5_000;
const LEAD_MINUTES = 5;

/** The reminder map after the toggle, and the toast that tells of it. */
export async function toggleReminder(
  service: Service,
  reminders: ReminderMap,
  programme: RemindableProgramme,
  channel: { name: string; id: string },
): Promise<{ reminders: ReminderMap; toast: ToastInput }> {
  const title = decodeDisplayText(programme.title);
  const existing = reminders.get(programme.id);
  try {
    const next = new Map(reminders);
    if (existing) {
      await service.removeReminder(existing.id);
      next.delete(programme.id);
      return {
        reminders: next,
        toast: { type: "success", title: "🔕 Reminder Removed", message: title, duration: TOAST_MS },
      };
    }
    const id = await service.addReminder({
      programTitle: programme.title,
      channelName: channel.name,
      startTime: programme.start,
      leadMinutes: LEAD_MINUTES,
      programId: programme.id,
      channelId: channel.id,
    });
    next.set(programme.id, { id });
    return {
      reminders: next,
      toast: {
        type: "success",
        title: "🔔 Reminder Set",
        message: `${title} at ${reminderTime(programme.start)}\nYou'll be notified 5 minutes before`,
        duration: TOAST_MS,
      },
    };
  } catch (error) {
    console.error("[EPG v2] Reminder failed:", error);
    return {
      reminders,
      toast: {
        type: "error",
        title: "❌ Failed",
        message: "Could not set reminder. Please try again.",
        duration: TOAST_MS,
      },
    };
  }
}

/** `enabled` false reads nothing (a view mounted but not shown); turning it on reads the store again. */
export function useGuideReminders(service: Service = reminderService, enabled = true) {
  const [reminders, setReminders] = useState<ReminderMap>(new Map());
  useEffect(() => {
    if (!enabled) return;
    let current = true;
    service
      .allReminders()
      .then((list) => current && setReminders(new Map(list.map((r) => [r.programId, r]))))
      .catch((error) => console.error("Failed to load reminders:", error));
    return () => {
      current = false;
    };
  }, [service, enabled]);

  const toggle = useCallback(
    async (programme: RemindableProgramme, channel: { name: string; id: string }) => {
      const outcome = await toggleReminder(service, reminders, programme, channel);
      setReminders(outcome.reminders);
      showToast(outcome.toast);
    },
    [service, reminders],
  );
  return { reminders, toggle };
}
