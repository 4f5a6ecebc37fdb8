import { describe, expect, it } from "vitest";
import { avatarLetter, reminderCountdown, sourceDetail } from "./header-format";

describe("header texts", () => {
  const now = Date.UTC(2026, 0, 10, 12, 0);
  it.each([
    [5 * 60_000 + 30_000, "in 5m"],
    [59 * 60_000, "in 59m"],
    [60 * 60_000, "in 1h"],
    [23 * 3_600_000 + 59 * 60_000, "in 23h"],
  ])("counts down %i ms as %s", (ahead, text) => {
    expect(reminderCountdown(now + ahead, now)).toBe(text);
  });

  it("shows the month and day a day or more ahead", () => {
    expect(reminderCountdown(now + 3 * 86_400_000, now)).toMatch(/^Jan 1[23]$/);
  });

  it("describes sources and avatars", () => {
    expect(sourceDetail({ id: "1", name: "A", type: "xtream", channelCount: 12345 })).toBe("12,345 channels");
    expect(sourceDetail({ id: "1", name: "A", type: "m3u" })).toBe("M3U Playlist");
    expect(avatarLetter("john")).toBe("J");
    expect(avatarLetter(undefined)).toBe("K");
  });
});
