import { afterEach, describe, expect, it } from "vitest";
import { appWindow, logicalSize, parseGuide, physicalPosition, reminders, sql, toLogicalSize } from "./index";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../test/fake-bridge";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("shell services", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.restore());

  it("maps the SQL facility's answers and sends the plugin commands", async () => {
    bridge = installFakeBridge({
      "plugin:sql|execute": () => [1, 42],
      "plugin:sql|select": () => [{ id: 1 }],
      "plugin:sql|close": () => true,
    });
    await expect(sql.execute("sqlite:a.db", "INSERT INTO t VALUES ($1)", [5])).resolves.toEqual({
      rowsAffected: 1,
      lastInsertId: 42,
    });
    await expect(sql.select("sqlite:a.db", "SELECT 1")).resolves.toEqual([{ id: 1 }]);
    await sql.close();
    expect(bridge.calls).toEqual([
      { name: "plugin:sql|execute", args: { db: "sqlite:a.db", query: "INSERT INTO t VALUES ($1)", values: [5] } },
      { name: "plugin:sql|select", args: { db: "sqlite:a.db", query: "SELECT 1", values: [] } },
      { name: "plugin:sql|close", args: {} },
    ]);
  });

  it("sends sizes and positions with their kind", async () => {
    bridge = installFakeBridge({ window_set_size: () => null, window_set_position: () => null });
    await appWindow.setSize(logicalSize(1400, 900));
    await appWindow.setPosition(physicalPosition(20, 40));
    expect(bridge.calls.map((c) => c.args)).toEqual([
      { width: 1400, height: 900, physical: false },
      { x: 20, y: 40, physical: true },
    ]);
    expect(toLogicalSize({ width: 2800, height: 1800 }, 2)).toEqual({ width: 1400, height: 900 });
  });

  it("closes the window after a close request unless a handler prevents it", async () => {
    bridge = installFakeBridge({
      window_set_close_guard: () => null,
      window_close: () => null,
      window_keep_open: () => null,
    });
    let keepOpen = true;
    const stop = await appWindow.onCloseRequested((event) => {
      if (keepOpen) event.preventDefault();
    });
    bridge.emit("window-close-requested", null);
    await flush();
    // Kept open: the core is told, or it would close the window after its wait.
    expect(bridge.calls.map((c) => c.name)).toEqual(["window_set_close_guard", "window_keep_open"]);

    keepOpen = false;
    bridge.emit("window-close-requested", null);
    await flush();
    expect(bridge.calls.map((c) => c.name)).toEqual(["window_set_close_guard", "window_keep_open", "window_close"]);

    stop();
    await flush();
    expect(bridge.calls.at(-1)).toEqual({ name: "window_set_close_guard", args: { enabled: false } });
  });

  it("schedules reminders and delivers triggered ones", async () => {
    bridge = installFakeBridge({ schedule_reminder: () => null });
    const reminder = { id: 7, program_title: "News", channel_name: "One", start_time: 2000, reminder_time: 1000 };
    await reminders.schedule(reminder);
    expect(bridge.calls[0]).toEqual({ name: "schedule_reminder", args: { reminder } });
    const seen: unknown[] = [];
    const stop = reminders.onTriggered((r) => seen.push(r));
    bridge.emit("reminder-triggered", { id: 7, program_title: "News", channel_name: "One", start_time: 2000 });
    stop();
    expect(seen).toEqual([{ id: 7, program_title: "News", channel_name: "One", start_time: 2000 }]);
  });

  it("reads a guide file in the core, for the days asked, and gives up on it when aborted", async () => {
    const guide = {
      programs: { "bbc1.uk": [{ channelId: "bbc1.uk", title: "News", description: "", start: 1000, end: 2000 }] },
      channels: { "bbc1.uk": { id: "bbc1.uk", displayName: "BBC One" } },
    };
    let release = () => {};
    bridge = installFakeBridge({
      parse_guide: (args) =>
        args.url === "http://host/slow.xml"
          ? new Promise((resolve) => (release = () => resolve(guide)))
          : args.url === "http://host/missing.xml"
            ? new CommandFailure("HTTP 404")
            : guide,
      cancel_call: () => null,
    });
    await expect(parseGuide("http://host/epg.xml.gz", { days: 3 })).resolves.toEqual(guide);
    await expect(parseGuide("http://host/epg.xml")).resolves.toEqual(guide);
    await expect(parseGuide("http://host/missing.xml")).rejects.toBe("HTTP 404");
    expect(bridge.calls.map((c) => c.args)).toEqual([
      { url: "http://host/epg.xml.gz", days: 3 },
      { url: "http://host/epg.xml" },
      { url: "http://host/missing.xml" },
    ]);

    const giveUp = new AbortController();
    const pending = parseGuide("http://host/slow.xml", { signal: giveUp.signal });
    await flush();
    giveUp.abort();
    await expect(pending).rejects.toBe("command parse_guide cancelled");
    release();
    const [call, cancel] = bridge.calls.slice(-2);
    expect(cancel).toEqual({ name: "cancel_call", args: { id: call.callId } });
  });
});
