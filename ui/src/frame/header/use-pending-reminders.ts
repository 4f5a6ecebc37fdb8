import { useCallback, useEffect, useState } from "react";
import { frameIntegrations, type StoredReminder } from "../integrations";

export const REMINDER_POLL_MS = 60_000;

/** Reminders not yet notified that start after now, read now and every minute. */
export function usePendingReminders() {
  const [reminders, setReminders] = useState<StoredReminder[]>([]);

  const reload = useCallback(async () => {
    try {
      const all = await frameIntegrations().reminderStore.all();
      const now = Date.now();
      setReminders(all.filter((r) => !r.notified && r.startTime > now).sort((a, b) => a.startTime - b.startTime));
    } catch (error) {
      console.error("Failed to load reminders:", error);
      setReminders([]);
    }
  }, []);

  useEffect(() => {
    void reload();
    const timer = setInterval(() => void reload(), REMINDER_POLL_MS);
    return () => clearInterval(timer);
  }, [reload]);

  const remove = useCallback(async (id: number) => {
    try {
      await frameIntegrations().reminderStore.remove(id);
      setReminders((list) => list.filter((r) => r.id !== id));
    } catch (error) {
      console.error("Failed to remove reminder:", error);
    }
  }, []);

  return { reminders, remove };
}
