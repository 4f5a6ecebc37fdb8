import { decodeDisplayText } from "../decode-display-text";
import type { TriggeredReminder } from "../integrations";
import type { ToastInput } from "../toasts/toast";

export function minutesUntil(startTime: number, now: number): number {
  return Math.round((startTime - now) / 60_000);
}

export function reminderToast(reminder: TriggeredReminder, now: number): ToastInput {
  const n = minutesUntil(reminder.startTime, now);
  const when = n <= 0 ? "Starting now!" : `Starting in ${n} minute${n === 1 ? "" : "s"}`;
  return {
    title: `📺 ${decodeDisplayText(reminder.programTitle)}`,
    message: `${when}\nChannel: ${decodeDisplayText(reminder.channelName)}`,
    type: "info",
    duration: 8000,
  };
}
