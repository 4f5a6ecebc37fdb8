// End-to-end harness: starts the real application under Xvfb with a fresh
// HOME, drives its web view through WebKitWebDriver, and talks to the core
// through the page's own bridge client.
//
//   const app = await startApp({ env: { SOME_VAR: "1" } });
//   await app.invoke("greet", { name: "Ana" });     // resolves or throws CommandError
//   const events = await app.listen("download_progress");
//   await events.received();                          // payloads seen so far
//   await app.run("return document.title");         // script in the page
//   await app.screenshot("greeting");               // tests/e2e/artifacts/greeting.png
//   await app.stop();
import { spawn, spawnSync, execFile } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { Builder, By, WebElement, until } from "selenium-webdriver";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../../..");
// Runs of the same worktree at once each need their own (KESTRO_E2E_ARTIFACTS).
export const artifactsDir = process.env.KESTRO_E2E_ARTIFACTS || join(repoRoot, "tests/e2e/artifacts");
const BROWSER_NAME = "KestroIPT";

export class CommandError extends Error {}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The web view's driver says only that a click was intercepted; name what lay
// over the element, so that a failed run shows which layer was in the way.
const plainClick = WebElement.prototype.click;
WebElement.prototype.click = async function clickNamingWhatIsInTheWay() {
  try {
    return await plainClick.call(this);
  } catch (error) {
    if (error?.name !== "ElementClickInterceptedError") throw error;
    const inTheWay = await this.getDriver()
      .executeScript(
        `const box = arguments[0].getBoundingClientRect();
         const top = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
         return top ? top.outerHTML.slice(0, 300) : "nothing";`,
        this,
      )
      .catch(() => "unknown");
    error.message = `${error.message} (in the way: ${inTheWay})`;
    throw error;
  }
};

export async function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

async function waitFor(check, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      if (await check()) return;
    } catch {
      // not ready yet
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

function freeDisplay() {
  for (let n = 90 + Math.floor(Math.random() * 50); n < 400; n++) {
    if (!existsSync(`/tmp/.X11-unix/X${n}`) && !existsSync(`/tmp/.X${n}-lock`)) return n;
  }
  throw new Error("no free X display");
}

/** Starts Xvfb on a free display; resolves with { display, stop }. */
export async function startXvfb() {
  for (let attempt = 0; attempt < 5; attempt++) {
    const n = freeDisplay();
    const proc = spawn("Xvfb", [`:${n}`, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], { stdio: "ignore" });
    let exited = false;
    proc.once("exit", () => (exited = true));
    try {
      await waitFor(() => exited || existsSync(`/tmp/.X11-unix/X${n}`), `Xvfb :${n}`, 10000);
    } catch {
      proc.kill("SIGKILL");
      continue;
    }
    if (exited) continue;
    return { display: `:${n}`, stop: endedOnTerm(() => proc.kill("SIGTERM")) };
  }
  throw new Error("could not start Xvfb");
}

// When the test runner ends a file that ran out of time it sends SIGTERM, and
// no `after` hook runs: end what the harness started, or the application,
// its player and its display would go on loading the machine for the rest
// of the run.
const running = new Set();
process.once("SIGTERM", () => {
  for (const end of running) end();
  process.exit(143);
});

/** Ends `end` on SIGTERM too; returns a function that ends it once, and no longer on SIGTERM. */
function endedOnTerm(end) {
  const once = () => {
    if (!running.delete(once)) return;
    end();
  };
  running.add(once);
  return once;
}

function killGroup(proc, signal = "SIGTERM") {
  if (!proc || proc.exitCode !== null) return;
  try {
    process.kill(-proc.pid, signal);
  } catch {
    proc.kill(signal);
  }
}

/**
 * Starts a session bus of the run's own; resolves with { address, stop }.
 * Tests reach the application's D-Bus services (MPRIS) through it.
 */
export async function startSessionBus(env) {
  const proc = spawn("dbus-daemon", ["--session", "--nofork", "--nopidfile", "--print-address=1"], {
    env,
    detached: true,
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await new Promise((resolveAddress, reject) => {
    let text = "";
    proc.stdout.on("data", (d) => {
      text += String(d);
      if (text.includes("\n")) resolveAddress(text.split("\n")[0].trim());
    });
    proc.once("exit", (code) => reject(new Error(`dbus-daemon ended (${code})`)));
    proc.once("error", reject);
  });
  return { address, stop: endedOnTerm(() => killGroup(proc)) };
}

/**
 * Starts the stand-in tray host (tests/tray_host) on the bus at `env`'s
 * DBUS_SESSION_BUS_ADDRESS; resolves once it owns the watcher's name with
 * { item(), stop() }: item() resolves with the first icon that registers,
 * as { bus, path }, and rejects when none has within 20 s.
 */
export async function startTrayHost(env) {
  const binary = process.env.KESTRO_TRAY_HOST ?? join(repoRoot, "build/tests/tray_host/kestro_tray_host");
  if (!existsSync(binary)) throw new Error(`tray host not built: ${binary}`);
  const proc = spawn(binary, [], { env, stdio: ["pipe", "pipe", "inherit"] });
  const items = [];
  let itemArrived = () => {};
  let text = "";
  const ready = new Promise((resolveReady, reject) => {
    proc.stdout.on("data", (d) => {
      text += String(d);
      for (let end = text.indexOf("\n"); end >= 0; end = text.indexOf("\n")) {
        const message = JSON.parse(text.slice(0, end));
        text = text.slice(end + 1);
        if (message.ready) resolveReady();
        if (message.item) {
          items.push({ bus: message.item, path: message.path });
          itemArrived();
        }
      }
    });
    proc.once("exit", (code) => reject(new Error(`tray host ended (${code})`)));
    proc.once("error", reject);
  });
  await ready;
  return {
    item: (waitMs = 20000) =>
      items.length
        ? Promise.resolve(items[0])
        : new Promise((resolveItem, reject) => {
            const timer = setTimeout(() => reject(new Error(`no tray icon registered within ${waitMs} ms`)), waitMs);
            itemArrived = () => (clearTimeout(timer), resolveItem(items[0]));
          }),
    stop: endedOnTerm(() => {
      proc.stdin.end();
      proc.kill();
    }),
  };
}

/**
 * Starts the built application. Options:
 *   binary  the executable (default: build/kestroipt, or $KESTRO_APP)
 *   env     extra environment for the application
 *   home    a HOME to reuse (default: a fresh temporary folder)
 *   xvfb    an Xvfb from startXvfb() to reuse (default: a new one)
 *   trayHost  true to start a tray host on the session bus before the
 *             application (app.trayHost; default: none, as on a desktop
 *             without a panel that shows tray icons)
 */
export async function startApp(options = {}) {
  const binary = options.binary ?? process.env.KESTRO_APP ?? join(repoRoot, "build/kestroipt");
  if (!existsSync(binary)) throw new Error(`application not built: ${binary}`);
  const ownsHome = !options.home;
  const home = options.home ?? mkdtempSync(join(tmpdir(), "kestro-e2e-home-"));
  const ownsXvfb = !options.xvfb;
  const xvfb = options.xvfb ?? (await startXvfb());
  const port = await freePort();
  const env = {
    ...process.env,
    DISPLAY: xvfb.display,
    HOME: home,
    XDG_DATA_HOME: join(home, ".local/share"),
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_CACHE_HOME: join(home, ".cache"),
    NO_AT_BRIDGE: "1",
    ...options.env,
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  const bus = await startSessionBus(env);
  env.DBUS_SESSION_BUS_ADDRESS = bus.address;
  const trayHost = options.trayHost
    ? await startTrayHost(env).catch((error) => (bus.stop(), Promise.reject(error)))
    : null;
  const log = [];
  // Its own session bus, so nothing outlives the run, with an unlocked
  // keyring (as a desktop session has) unless options.keyring is false: a
  // locked one would open a password prompt over the window.
  const driverCommand =
    options.keyring === false
      ? ["WebKitWebDriver", `--port=${port}`]
      : [
          "sh",
          "-c",
          'eval "$(printf %s kestro-e2e | gnome-keyring-daemon --unlock --components=secrets)" && exec WebKitWebDriver --port="$0"',
          String(port),
        ];
  const driverProc = spawn(driverCommand[0], driverCommand.slice(1), {
    env,
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
  });
  driverProc.stdout.on("data", (d) => log.push(String(d)));
  driverProc.stderr.on("data", (d) => log.push(String(d)));
  const endDriver = endedOnTerm(() => killGroup(driverProc, "SIGKILL"));

  const cleanup = async () => {
    killGroup(driverProc, "SIGTERM");
    await sleep(200);
    endDriver();
    trayHost?.stop();
    bus.stop();
    if (ownsXvfb) xvfb.stop();
    if (ownsHome && !process.env.KESTRO_KEEP_HOME) rmSync(home, { recursive: true, force: true });
  };

  let driver;
  try {
    await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/status`)).ok, "WebKitWebDriver");
    driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: BROWSER_NAME,
        "webkitgtk:browserOptions": { binary, args: ["--automation"] },
      })
      .build();
    await driver.manage().setTimeouts({ script: 300000 });
    await driver.wait(async () => driver.executeScript("return !!window.__KESTRO_BRIDGE__"), 20000);
  } catch (error) {
    await cleanup();
    throw new Error(`could not start the application: ${error.message}\n${log.join("")}`);
  }
  return new App({ driver, home, xvfb, cleanup, log, busAddress: bus.address, rootPid: driverProc.pid, trayHost });
}

/**
 * The processes under `rootPid` (its children, theirs, …), each as
 * { pid, name, ticks }: ticks is the processor time used so far (user and
 * system, in clock ticks) from /proc/<pid>/stat.
 */
export function processesUnder(rootPid) {
  const all = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue; // ended meanwhile
    }
    // The name may hold spaces and parentheses: the fields follow the last ")".
    const close = stat.lastIndexOf(")");
    const fields = stat.slice(close + 2).split(" ");
    all.push({
      pid: Number(entry),
      name: stat.slice(stat.indexOf("(") + 1, close),
      ppid: Number(fields[1]),
      ticks: Number(fields[11]) + Number(fields[12]),
    });
  }
  const under = new Set([rootPid]);
  const found = [];
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all) {
      if (!under.has(p.pid) && under.has(p.ppid)) {
        under.add(p.pid);
        found.push({ pid: p.pid, name: p.name, ticks: p.ticks });
        grew = true;
      }
    }
  }
  return found;
}

class App {
  constructor({ driver, home, xvfb, cleanup, log, busAddress, rootPid, trayHost }) {
    this.driver = driver;
    this.trayHost = trayHost;
    this.rootPid = rootPid;
    this.busAddress = busAddress;
    this.home = home;
    this.display = xvfb.display;
    this.xvfb = xvfb;
    this.log = log;
    this._cleanup = cleanup;
  }

  /**
   * The application's processes (the executable, its web and network
   * processes) as { pid, name, ticks }; see processesUnder.
   */
  processes() {
    return processesUnder(this.rootPid);
  }

  /** Clicks an item of the tray menu as the panel shows it (dbusmenu); needs `trayHost`. */
  async chooseInTrayMenu(label) {
    const item = await this.trayHost.item();
    const call = (path, method, ...args) =>
      this.gdbus("call", "--session", "--dest", item.bus, "--object-path", path, "--method", method, ...args);
    const [menuPath] = (
      await call(item.path, "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "Menu")
    ).match(/\/[\w/]+/);
    const layout = await call(menuPath, "com.canonical.dbusmenu.GetLayout", "0", "int32 -1", "[]");
    const id = layout.match(new RegExp(`\\((\\d+), \\{[^}]*'label': <'${label}'>`))?.[1];
    if (!id) throw new Error(`no "${label}" in the tray menu: ${layout}`);
    await call(menuPath, "com.canonical.dbusmenu.Event", id, "clicked", "<int32 0>", "0");
  }

  /** Runs gdbus on the application's session bus; resolves with its output. */
  async gdbus(...args) {
    const { stdout } = await promisify(execFile)("gdbus", args, {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: this.busAddress },
      timeout: 10000,
    });
    return stdout.trim();
  }

  /** Runs a script in the page (its body may `return` a value). */
  run(script, ...args) {
    return this.driver.executeScript(script, ...args);
  }

  /** Runs an async function body in the page and resolves with its result. */
  async runAsync(body, ...args) {
    const result = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const args = Array.prototype.slice.call(arguments, 0, -1);
       (async (...args) => { ${body} })(...args).then(
         (value) => done({ ok: true, value }),
         (error) => done({ ok: false, error: String(error && error.message ? error.message : error) }));`,
      ...args,
    );
    if (!result.ok) throw new Error(result.error);
    return result.value;
  }

  /** Calls a command through the page's bridge client. Bytes come back as a Uint8Array. */
  async invoke(name, args = {}) {
    const result = await this.driver.executeAsyncScript(
      `const [name, args, done] = arguments;
       window.__KESTRO_BRIDGE__.invoke(name, args).then(
         (value) => done(value instanceof Uint8Array
            ? { ok: true, bytes: btoa(Array.from(value, (b) => String.fromCharCode(b)).join("")) }
            : { ok: true, value }),
         (error) => done({ ok: false, error: String(error) }));`,
      name,
      args,
    );
    if (!result.ok) throw new CommandError(result.error);
    return "bytes" in result ? new Uint8Array(Buffer.from(result.bytes, "base64")) : result.value;
  }

  /** Subscribes in the page; `received()` returns the payloads seen so far. */
  async listen(name) {
    await this.run(
      `const name = arguments[0];
       window.__e2eEvents = window.__e2eEvents || {};
       window.__e2eEvents[name] = window.__e2eEvents[name] || [];
       window.__KESTRO_BRIDGE__.listen(name, (p) => window.__e2eEvents[name].push(p));`,
      name,
    );
    return { received: () => this.run("return window.__e2eEvents[arguments[0]].slice()", name) };
  }

  /** Waits until an element matching the CSS selector is visible. */
  async waitForElement(selector, timeoutMs = 15000) {
    const element = await this.driver.wait(until.elementLocated(By.css(selector)), timeoutMs);
    await this.driver.wait(until.elementIsVisible(element), timeoutMs);
    return element;
  }

  /** Screenshot of the whole display, saved as tests/e2e/artifacts/<name>.png. */
  async screenshot(name) {
    mkdirSync(artifactsDir, { recursive: true });
    // Let the view paint what the DOM already holds.
    await this.runAsync("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));");
    await sleep(500);
    const file = join(artifactsDir, `${name}.png`);
    await promisify(execFile)("import", ["-window", "root", file], {
      env: { ...process.env, DISPLAY: this.display },
      timeout: 30000,
    });
    return file;
  }

  /**
   * Presses the window's close button (what a window manager sends for it).
   * With `waitMs`, resolves with the milliseconds until the window was gone,
   * or null when it is still open after that long.
   */
  async pressClose({ waitMs } = {}) {
    const result = this._xWindow(["close", "KestroIPT", ...(waitMs ? [String(waitMs)] : [])]);
    if (!waitMs) return undefined;
    return result.status === 0 ? Number(String(result.stdout).trim()) : null;
  }

  /** True while the main window exists on the display. */
  async windowOpen() {
    return this._xWindow(["exists", "KestroIPT"]).status === 0;
  }

  /** True while the main window is on screen (exists and is mapped). */
  async windowShown() {
    return this._xWindow(["shown", "KestroIPT"]).status === 0;
  }

  /**
   * Types into a native window of the application (a question dialog) once
   * it shows, as the keyboard would: combos such as "Alt_L+y". Throws when
   * no window with that title comes within waitMs.
   */
  async typeInto(title, combos, { waitMs = 10000 } = {}) {
    const child = spawn("python3", [join(here, "x_window.py"), "keys", title, String(waitMs), ...combos], {
      env: { ...process.env, DISPLAY: this.display },
      stdio: "ignore",
    });
    const status = await new Promise((done) => child.once("exit", done));
    if (status !== 0) throw new Error(`no window "${title}" to type into (x_window.py: ${status})`);
  }

  _xWindow(args) {
    const result = spawnSync("python3", [join(here, "x_window.py"), ...args], {
      env: { ...process.env, DISPLAY: this.display },
      timeout: 60000,
    });
    if (result.status === 2 || result.status === null) throw new Error(`x_window.py ${args[0]}: no display`);
    return result;
  }

  /** Ends the session and everything the harness started. */
  async stop() {
    try {
      await Promise.race([this.driver.quit(), sleep(5000)]);
    } catch {
      // the application may already be gone
    }
    await this._cleanup();
  }
}
