// Shell services that need the real window: geometry and its events,
// fullscreen, always-on-top and the clipboard; and the SQL facility,
// reminders and files as the page reaches them.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness/index.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function eventually(read, expected, what, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await read();
    try {
      assert.deepEqual(last, expected);
      return;
    } catch {
      if (Date.now() > deadline) assert.fail(`${what}: expected ${JSON.stringify(expected)}, last ${JSON.stringify(last)}`);
    }
    await sleep(100);
  }
}

describe("window and system services", () => {
  let app;

  before(async () => {
    app = await startApp();
    await app.waitForElement("[data-testid=app-root]");
  });

  after(async () => {
    await app?.stop();
  });

  it("reports and changes the window geometry, with events", async () => {
    assert.equal(await app.invoke("window_scale_factor"), 1);
    assert.deepEqual(await app.invoke("window_inner_size"), { width: 1400, height: 900 });
    const resized = await app.listen("window-resized");
    const moved = await app.listen("window-moved");

    await app.invoke("window_set_size", { width: 1000, height: 700 });
    await eventually(() => app.invoke("window_inner_size"), { width: 1000, height: 700 }, "inner size");
    await eventually(async () => (await resized.received()).at(-1), { width: 1000, height: 700 }, "resized event");
    assert.deepEqual(await app.run("return [innerWidth, innerHeight]"), [1000, 700]);

    // Smaller than the minimum size opens at the minimum.
    await app.invoke("window_set_size", { width: 640, height: 480 });
    await eventually(() => app.invoke("window_inner_size"), { width: 800, height: 600 }, "minimum size");

    await app.invoke("window_set_position", { x: 120, y: 80, physical: true });
    await eventually(() => app.invoke("window_outer_position"), { x: 120, y: 80 }, "outer position");
    await eventually(async () => (await moved.received()).at(-1), { x: 120, y: 80 }, "moved event");
    assert.deepEqual(await app.invoke("window_outer_size"), { width: 800, height: 600 });
    await app.screenshot("services-window-moved");
  });

  it("turns fullscreen and always-on-top on and off", async () => {
    await app.invoke("window_set_fullscreen", { fullscreen: true });
    await eventually(() => app.invoke("window_is_fullscreen"), true, "fullscreen on");
    await eventually(() => app.run("return [innerWidth, innerHeight]"), [1600, 1000], "fullscreen fills the screen");
    await app.screenshot("services-fullscreen");
    await app.invoke("window_set_fullscreen", { fullscreen: false });
    await eventually(() => app.invoke("window_is_fullscreen"), false, "fullscreen off");
    await eventually(() => app.run("return innerWidth < 1600"), true, "window size back");

    await app.invoke("window_set_always_on_top", { alwaysOnTop: true });
    assert.equal(await app.invoke("window_is_always_on_top"), true);
    await app.invoke("window_set_always_on_top", { alwaysOnTop: false });
    assert.equal(await app.invoke("window_is_always_on_top"), false);
  });

  it("writes and reads clipboard text", async () => {
    const text = "http://example.com/live/u/p/1.ts — ✓ copied";
    assert.equal(await app.invoke("clipboard_write_text", { text }), null);
    assert.equal(await app.invoke("clipboard_read_text"), text);
  });

  it("grants notifications to the application's page", async () => {
    assert.equal(await app.invoke("notification_permission"), true);
    assert.equal(await app.run("return Notification.permission"), "granted");
  });

  it("keeps SQLite databases in the configuration folder", async () => {
    const db = "sqlite:zozedivure_epg.db";
    assert.equal(await app.invoke("plugin:sql|load", { db }), db);
    await app.invoke("plugin:sql|execute", { db, query: "CREATE TABLE IF NOT EXISTS t (v TEXT)", values: [] });
    assert.deepEqual(await app.invoke("plugin:sql|execute", { db, query: "INSERT INTO t VALUES ($1)", values: ["a"] }), [1, 1]);
    assert.deepEqual(await app.invoke("plugin:sql|select", { db, query: "SELECT v FROM t", values: [] }), [{ v: "a" }]);
    assert.ok(existsSync(join(app.home, ".config/voz.ivovaruve.rav/zozedivure_epg.db")));
  });

  it("fires a reminder at its time", async () => {
    const triggered = await app.listen("reminder-triggered");
    const now = Date.now();
    const reminder = { id: 5, program_title: "News", channel_name: "One", start_time: now + 300000, reminder_time: now + 800 };
    assert.equal(await app.invoke("schedule_reminder", { reminder }), null);
    await eventually(
      () => triggered.received(),
      [{ id: 5, program_title: "News", channel_name: "One", start_time: now + 300000 }],
      "reminder-triggered",
    );
  });
});
