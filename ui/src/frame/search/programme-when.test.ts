import { expect, it } from "vitest";
import { programmeWhen } from "./programme-when";

const at = (day: number, hour: number, minute = 0) => new Date(2026, 11, day, hour, minute).getTime();
const NOW = at(16, 23, 30); // Wednesday, late in the evening

it.each([
  ["running", at(16, 23), at(17, 0, 15), "Now · until 12:15 AM"],
  ["later today", at(16, 23, 45), at(17, 1), "Today 11:45 PM"],
  ["after midnight", at(17, 0, 5), at(17, 1), "Tomorrow 12:05 AM"],
  ["the day after", at(18, 18), at(18, 19), "Fri 6:00 PM"],
])("%s", (_, start, end, label) => {
  expect(programmeWhen({ start, end }, NOW)).toBe(label);
});
