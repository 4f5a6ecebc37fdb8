import { afterEach, describe, expect, it } from "vitest";
import { archiveDays, isCatchUpOffered, panelTimeText, timeshiftUrl } from "./timeshift";

const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;
const ACCOUNT = { server: "http://panel.test:8080", username: "user one", password: "p&ss/word" };
// 2025-02-26 19:30 UTC.
const START = Date.UTC(2025, 1, 26, 19, 30);

describe("archive of a panel stream", () => {
  it.each([
    [{ tv_archive: 1, tv_archive_duration: 3 }, 3],
    [{ tv_archive: "1", tv_archive_duration: "7" }, 7],
    [{ tv_archive: 1, tv_archive_duration: 0 }, 0],
    [{ tv_archive: 0, tv_archive_duration: 5 }, 0],
    [{ tv_archive: 1, tv_archive_duration: "" }, 0],
    [{ tv_archive: 1, tv_archive_duration: "x" }, 0],
    [{}, 0],
  ])("%o keeps %i days", (record, days) => {
    expect(archiveDays(record)).toBe(days);
  });
});

describe("programmes offered for catch-up", () => {
  const now = START + 10 * DAY;
  it.each([
    ["ended an hour ago", now - 2 * HOUR, now - HOUR, 3, true],
    ["running (played from its start)", now - 20 * MIN, now + 10 * MIN, 3, true],
    ["starting right now", now, now + HOUR, 3, true],
    ["upcoming", now + MIN, now + HOUR, 3, false],
    ["started exactly at the archive's edge", now - 3 * DAY, now - 3 * DAY + HOUR, 3, true],
    ["started before the archive's edge", now - 3 * DAY - MIN, now - 3 * DAY + HOUR, 3, false],
    ["past, with an archive of 0", now - 2 * HOUR, now - HOUR, 0, false],
    ["with times that do not parse", Number.NaN, now - HOUR, 3, false],
    ["ending before it starts", now - HOUR, now - 2 * HOUR, 3, false],
  ])("%s: %s", (_, start, end, days, offered) => {
    expect(isCatchUpOffered({ start, end }, days, now)).toBe(offered);
  });
});

describe("timeshift address", () => {
  const originalZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = originalZone;
  });

  it.each([
    ["UTC", START, START + 60 * MIN, "60/2025-02-26:19-30"],
    // The panel's zone, across a date line and with daylight saving.
    ["Europe/Berlin", START, START + 45 * MIN, "45/2025-02-26:20-30"],
    ["America/New_York", Date.UTC(2025, 6, 1, 2, 15), Date.UTC(2025, 6, 1, 3, 0), "45/2025-06-30:22-15"],
    ["Asia/Kolkata", START, START + 30 * MIN, "30/2025-02-27:01-00"],
    // The midnight hour is hour "00" of the new day, never "24" of the old one.
    ["UTC", Date.UTC(2025, 1, 27, 0, 0), Date.UTC(2025, 1, 27, 0, 30), "30/2025-02-27:00-00"],
    ["Europe/Berlin", Date.UTC(2025, 1, 26, 23, 59), Date.UTC(2025, 1, 27, 1, 0), "61/2025-02-27:00-59"],
    // Part of a minute counts as a whole one.
    ["UTC", START, START + 90 * MIN + 1, "91/2025-02-26:19-30"],
    ["UTC", START, START + 20_000, "1/2025-02-26:19-30"],
  ])("in %s", (zone, start, end, tail) => {
    expect(timeshiftUrl(ACCOUNT, 42, { start, end }, zone)).toBe(
      `http://panel.test:8080/timeshift/user%20one/p%26ss%2Fword/${tail}/42.ts`,
    );
  });

  it.each([undefined, "", "Mars/Olympus_Mons"])("without a known panel zone (%s) uses local time", (zone) => {
    process.env.TZ = "Asia/Kolkata";
    expect(panelTimeText(START, zone)).toBe("2025-02-27:01-00");
    process.env.TZ = "America/New_York";
    expect(panelTimeText(START, zone)).toBe("2025-02-26:14-30");
  });
});
