// When a programme found by the search is on, as one short label:
// "Now · until 9:00 PM", "Today 9:00 PM", "Tomorrow 6:30 AM", "Fri 6:00 PM".
const DAY_MS = 86_400_000;

const clock = (time: number) => new Date(time).toLocaleTimeString("en-US", { hour: "numeric", minute: "2-digit" });

function dayStart(time: number): number {
  const day = new Date(time);
  day.setHours(0, 0, 0, 0);
  return day.getTime();
}

export function programmeWhen(programme: { start: number; end: number }, now: number): string {
  if (programme.start <= now) return `Now · until ${clock(programme.end)}`;
  const days = Math.round((dayStart(programme.start) - dayStart(now)) / DAY_MS);
  if (days === 0) return `Today ${clock(programme.start)}`;
  if (days === 1) return `Tomorrow ${clock(programme.start)}`;
  return `${new Date(programme.start).toLocaleDateString("en-US", { weekday: "short" })} ${clock(programme.start)}`;
}
