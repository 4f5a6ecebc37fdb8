import { describe, expect, it } from "vitest";
import { lastRefreshText, nextRefreshAt } from "./refresh-status";

const now = Date.parse("2026-03-10T12:00:00Z");
const ago = (ms: number) => new Date(now - ms).toISOString();
const MIN = 60_000;

describe("the playlist refresh status", () => {
  it.each([
    [undefined, "Never"],
    ["not a date", "Never"],
    [ago(59_999), "Just now"],
    [ago(MIN), "1 minute ago"],
    [ago(59 * MIN), "59 minutes ago"],
    [ago(60 * MIN), "1 hour ago"],
    [ago(23 * 60 * MIN + 59 * MIN), "23 hours ago"],
    [ago(24 * 60 * MIN), "1 day ago"],
    [ago(3 * 24 * 60 * MIN + 5), "3 days ago"],
  ])("last refresh %s reads %s", (last, text) => {
    expect(lastRefreshText(last, now)).toBe(text);
  });

  it("gives the next refresh, or none once it has passed (pending until the next start)", () => {
    expect(nextRefreshAt(ago(60 * MIN), 24, now)?.toISOString()).toBe("2026-03-11T11:00:00.000Z");
    expect(nextRefreshAt(ago(25 * 60 * MIN), 24, now)).toBeNull();
    expect(nextRefreshAt(ago(24 * 60 * MIN), 24, now)).toBeNull();
    expect(nextRefreshAt(undefined, 24, now)).toBeNull();
  });
});
