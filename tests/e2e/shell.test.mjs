// The real application: the interface renders, commands cross the bridge,
// and only the application's own page gets answers.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { CommandError, repoRoot, startApp } from "./harness/index.mjs";

// A page of another origin that tries to call a command and reports what
// happened (to its parent when it runs in a frame).
const FOREIGN_PAGE = `<!doctype html><script>
  window.attempt = fetch("ipc://localhost/greet", { method: "POST", body: JSON.stringify({ name: "x" }) })
    .then(async (r) => "answered " + r.status + ": " + (await r.text()), (e) => "refused: " + e)
    .then((outcome) => { if (parent !== window) parent.postMessage(outcome, "*"); return outcome; });
</script>`;

describe("application shell", () => {
  let app;
  let foreign;
  let foreignUrl;

  before(async () => {
    foreign = createServer((_, res) => res.writeHead(200, { "Content-Type": "text/html" }).end(FOREIGN_PAGE));
    await new Promise((r) => foreign.listen(0, "127.0.0.1", r));
    foreignUrl = `http://127.0.0.1:${foreign.address().port}/`;
    app = await startApp();
  });

  after(async () => {
    await app?.stop();
    foreign?.close();
  });

  it("shows the interface in the main window", async () => {
    const root = await app.waitForElement("[data-testid=app-root]");
    assert.match(await root.getText(), /KestroIPT/i); // the home page shows the name in capitals
    assert.equal(await app.run("return document.title"), "KestroIPT");
    assert.equal(await app.run("return location.origin"), "app://localhost");
    assert.deepEqual(await app.run("return [innerWidth, innerHeight]"), [1400, 900]);
    await app.waitForElement("[data-testid=header-bar]");
    await app.screenshot("shell-main-window");
  });

  it("answers commands through the bridge with their exact texts", async () => {
    assert.equal(await app.invoke("greet", { name: "Ana" }), "Hello, Ana! Welcome to KestroIPT!");
    await assert.rejects(app.invoke("no_such_command"), new CommandError("command no_such_command not found"));
    await assert.rejects(
      app.invoke("greet", {}),
      new CommandError("invalid args `name` for command `greet`: command greet missing required key name"),
    );
  });

  it("carries large arguments and results without loss, and refuses oversized ones", async () => {
    // 8 MB in and out; two-byte characters fall across the core's read pieces.
    const intact = await app.runAsync(`
      let big = "";
      for (let i = 0; big.length < 8 * 1024 * 1024; i++) big += i.toString(36) + "é";
      const answer = await window.__KESTRO_BRIDGE__.invoke("greet", { name: big });
      return answer === "Hello, " + big + "! Welcome to KestroIPT!";`);
    assert.equal(intact, true);
    const refused = await app.runAsync(`
      try {
        await window.__KESTRO_BRIDGE__.invoke("greet", { name: "x".repeat(64 * 1024 * 1024) });
        return "answered";
      } catch (error) {
        return String(error);
      }`);
    assert.equal(refused, "invalid request: arguments larger than 64 MiB");
  });

  it("answers no command for a frame of another origin", async () => {
    const outcome = await app.runAsync(
      `return await new Promise((resolve) => {
         window.addEventListener("message", (e) => resolve(String(e.data)), { once: true });
         const frame = document.createElement("iframe");
         frame.src = arguments[0];
         document.body.appendChild(frame);
         setTimeout(() => resolve("no report"), 10000);
       });`,
      foreignUrl,
    );
    assert.match(outcome, /^(refused|answered 403)/);
  });

  it("answers no command for a page of another origin loaded in the view", async () => {
    await app.driver.get(foreignUrl);
    const outcome = await app.runAsync("return await window.attempt;");
    assert.match(outcome, /^(refused|answered 403)/);
    await app.driver.get("app://localhost/index.html");
    await app.waitForElement("[data-testid=app-root]");
    assert.equal(await app.invoke("greet", { name: "again" }), "Hello, again! Welcome to KestroIPT!");
  });
});

describe("start-up failure", () => {
  it("prints a clear message and exits non-zero when there is no display", () => {
    const env = { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "" };
    const run = spawnSync(process.env.KESTRO_APP ?? join(repoRoot, "build/kestroipt"), [], { env, encoding: "utf8", timeout: 20000 });
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /error while running KestroIPT application: cannot open a display/);
  });
});
