// Movies in the real application against the fake panel: a catalogue of
// 50,000 movies stays quick to open, search and scroll; a movie's details
// open, and the movie plays in mpv (headless) under the window's overlay;
// where mpv stood is kept and the movie resumes there.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { artifactsDir, startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { mpvProperty, mpvSocketOf } from "./harness/mpv.mjs";
import { addXtreamSource } from "./harness/sources.mjs";

const CATALOGUE = 50000;

describe("movies", () => {
  let panel;
  let app;
  const home = mkdtempSync(join(tmpdir(), "kestro-movies-home-"));
  const figures = {};

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 20000);
  const click = async (css) => (await el(css)).click();
  const waitFor = (check, message, ms = 30000) => app.driver.wait(check, ms, message);
  const cardTitles = () =>
    app.run("return Array.from(document.querySelectorAll('.mv-card__title')).map((t) => t.textContent)");

  const mpv = (command) => app.invoke("send_mpv_command", command);
  // The application's mpv, a new one (not the one quitting) when `not` is the last one's socket.
  const ownMpv = async (not = null) => {
    let socket = null;
    await waitFor(async () => {
      socket = mpvSocketOf(home);
      return socket !== null && socket !== not && (await mpvProperty(socket, "duration")) !== null;
    }, "mpv playing the movie");
    return socket;
  };
  const overlayClosed = () =>
    waitFor(
      async () => (await app.run("return document.querySelector('[data-testid=movie-native]') === null")) === true,
      "the overlay to close",
    );

  const openCategory = (name) =>
    app.run(
      "Array.from(document.querySelectorAll('button.ct-category')).find((b) => b.textContent.trim() === arguments[0]).click()",
      name,
    );

  before(async () => {
    panel = await startPanel({ media: true });
    mkdirSync(join(home, ".config/mpv"), { recursive: true });
    writeFileSync(join(home, ".config/mpv/mpv.conf"), "vo=null\nao=null\n");
    app = await startApp({ home });
  });

  after(async () => {
    mkdirSync(artifactsDir, { recursive: true });
    writeFileSync(join(artifactsDir, "movies-figures.json"), JSON.stringify(figures, null, 2));
    if (app) writeFileSync(join(artifactsDir, "movies-app.log"), app.log.join(""));
    await app?.stop();
    panel?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  it("opens, searches and scrolls a catalogue of 50,000 movies quickly", async () => {
    await el("[data-testid=home]");
    await addXtreamSource(app, { name: "Big Catalogue", server: `${panel.url}/vod-gen/${CATALOGUE}` });
    await app.run("location.hash = '#/movies'");
    await waitFor(async () => (await cardTitles()).length > 0, "the first genre's cards");
    await openCategory("All Movies");
    // The first genre holds every tenth movie; All Movies lists them all in the panel's order.
    await waitFor(async () => (await cardTitles()).includes("Movie 00001 Comedy (1971)"), "All Movies drawn", 120000);

    // Entering the view with the list in memory (and its cache written, which
    // runs in slices after a load): time until the first poster has loaded.
    const saved = new RegExp(`Saved movies for playlist .*: ${CATALOGUE} items`);
    await waitFor(async () => saved.test(app.log.join("")), "the catalogue's cache written");
    await app.run("location.hash = '#/'");
    await el("[data-testid=home]");
    // The cards first, then a poster: the view's own time and the image's apart.
    // Tasks over 50 ms meanwhile (a chain of zero timeouts sees them as gaps) tell what held it up.
    const entering = await app.runAsync(`
      const start = performance.now();
      const tasks = [];
      let last = start;
      let watching = true;
      const watch = () => {
        const now = performance.now();
        if (now - last > 50) tasks.push([Math.round(last - start), Math.round(now - last)]);
        last = now;
        if (watching) setTimeout(watch, 0);
      };
      setTimeout(watch, 0);
      let cards = -1;
      let poster = -1;
      location.hash = '#/movies';
      while (performance.now() - start < 10000) {
        await new Promise((r) => requestAnimationFrame(r));
        if (cards < 0 && document.querySelector('.mv-card')) cards = Math.round(performance.now() - start);
        const img = Array.from(document.querySelectorAll('.mv-card__poster img')).find((i) => i.complete && i.naturalWidth > 0);
        if (img) { poster = Math.round(performance.now() - start); break; }
      }
      watching = false;
      return { cards, poster, tasks };`);
    figures.firstCardsMs = entering.cards;
    figures.firstPosterMs = entering.poster;
    figures.enteringTasksOver50Ms = entering.tasks.map(([at, ms]) => `${ms} ms at ${at}`);
    await app.screenshot("movies-grid");

    // Search keystrokes, each: the script time of the input event and the render it causes.
    figures.searchKeystrokesMs = await app.runAsync(`
      const input = document.querySelector('input[aria-label="Search movies"]');
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      const times = [];
      for (const text of ['4', '42', '421', '42', '4', '']) {
        const start = performance.now();
        setValue.call(input, text);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        times.push(performance.now() - start);
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      }
      return times.map((t) => Math.round(t * 10) / 10);`);

    // Scrolling, a step a frame: per scroll event its script time, from its first
    // listener to its last (the virtualiser draws the rows coming into view in
    // its listener, synchronously); then to a message posted after them, which
    // also holds the frame's style, layout and paint (the scroll event is
    // dispatched while the frame is made); and the frame interval (Xvfb's
    // software painter's).
    figures.scrollFrameMs = await app.runAsync(`
      const grid = document.querySelector('[data-testid=movie-grid]');
      const scripts = [];
      const syncs = [];
      const intervals = [];
      let eventStart = 0;
      const channel = new MessageChannel();
      channel.port1.onmessage = (e) => scripts.push(performance.now() - e.data);
      const before = () => { eventStart = performance.now(); };
      const after = () => { syncs.push(performance.now() - eventStart); channel.port2.postMessage(eventStart); };
      grid.addEventListener('scroll', before, { capture: true });
      grid.addEventListener('scroll', after);
      let last = performance.now();
      await new Promise((resolve) => {
        let steps = 0;
        const step = (now) => {
          intervals.push(now - last);
          last = now;
          grid.scrollTop += 400;
          if (++steps < 120) requestAnimationFrame(step); else resolve();
        };
        requestAnimationFrame(step);
      });
      await new Promise((r) => setTimeout(r, 100));
      grid.removeEventListener('scroll', before, { capture: true });
      grid.removeEventListener('scroll', after);
      channel.port1.close();
      const q = (list, f) => { const s = [...list].sort((a, b) => a - b); return Math.round(s[Math.min(s.length - 1, Math.floor(s.length * f))] * 10) / 10; };
      return {
        scriptMedian: q(syncs, 0.5),
        scriptP95: q(syncs, 0.95),
        withFrameMedian: q(scripts, 0.5),
        withFrameP95: q(scripts, 0.95),
        frameIntervalMedian: q(intervals, 0.5),
        events: scripts.length,
      };`);
    figures.drawnAfterScroll = (await cardTitles()).length;
    await app.screenshot("movies-grid-scrolled");

    // Posters load only as they come into view: the rows scrolled past (48,000 px, about
    // 170 rows of at most 8) and a screenful, never the catalogue.
    const posters = (await panel.paths()).filter((p) => p.startsWith("/poster/")).length;
    figures.postersFetched = posters;
    assert.ok(posters > 0 && posters < 2000, `posters fetched: ${posters}`);
    assert.ok(figures.firstPosterMs >= 0, "a poster was shown");
    // The timing figures are written to artifacts/movies-figures.json; their targets
    // (300 ms, 50 ms, 8 ms) are benchmarks read from there, not pass conditions here.
  });

  it("opens a movie's details and plays it in mpv until Stop Playback", async () => {
    await addXtreamSource(app, { name: "Fake Panel", server: panel.url });
    await app.run("location.hash = '#/movies'");
    await waitFor(async () => (await cardTitles()).length > 0, "the movies of the fake panel");
    const first = (await cardTitles())[0];
    await app.run("document.querySelector('.mv-card__poster').click()");
    await el(".mv-details h2");
    await waitFor(async () => (await app.run("return document.querySelector('.mv-details')?.textContent ?? ''")).includes("Play Movie"), "details");
    await app.screenshot("movies-details");

    const exits = await app.listen("native-player-exit");
    await app.run(
      "Array.from(document.querySelectorAll('.mv-details button')).find((b) => b.textContent.includes('Play Movie')).click()",
    );
    await el("[data-testid=movie-native]");
    // mpv is up once its control socket answers.
    await waitFor(async () => {
      try {
        await mpv({ command: "pause", paused: false });
        return true;
      } catch {
        return false;
      }
    }, "mpv's control socket");
    await mpv({ command: "pause", paused: true });
    await app.screenshot("movies-playing");
    await app.run("document.querySelector('.ct-native__stop').click()");
    await waitFor(
      async () => (await app.run("return document.querySelector('[data-testid=movie-native]') === null")) === true,
      "the overlay to close",
    );
    assert.ok((await exits.received()).length <= 1);
    assert.ok((await panel.paths()).some((p) => p.includes("/movie/testuser/")), "mpv fetched the movie");
    figures.movie = first;
  });

  it("keeps where mpv stood when stopped, and resumes there from Continue Watching", async () => {
    // The fake panel's source from the case before is the active one; its movies are 120 s long.
    await app.run("location.hash = '#/movies'");
    await waitFor(async () => (await cardTitles()).length > 0, "the movies of the fake panel");
    const title = (await cardTitles())[0];
    await app.run("document.querySelector('.mv-card__poster').click()");
    await waitFor(async () => (await app.run("return document.querySelector('.mv-details')?.textContent ?? ''")).includes("Play Movie"), "details");
    await app.run(
      "Array.from(document.querySelectorAll('.mv-details button')).find((b) => b.textContent.includes('Play Movie')).click()",
    );
    await el("[data-testid=movie-native]");
    const firstMpv = await ownMpv();
    await mpv({ command: "seek", seconds: 40, mode: "absolute" });
    await mpv({ command: "pause", paused: true });
    const near40 = (seconds) => seconds !== null && Math.abs(seconds - 40) < 1.5;
    await waitFor(async () => near40(await mpvProperty(firstMpv, "time-pos")), "mpv at 40 s");
    await app.run("document.querySelector('.ct-native__stop').click()");
    await overlayClosed();

    await app.run("location.hash = '#/'");
    const continueCard = `.dash-row[aria-label="Continue Watching"] .poster-card__open[aria-label="${title}"]`;
    await el(continueCard);
    await app.screenshot("movies-continue-watching");
    await app.run("location.hash = '#/history'");
    // 40 s of the movie's 120: a third of the bar.
    const progress = () =>
      app.run(
        `const card = Array.from(document.querySelectorAll('[data-testid=history-card]')).find((c) => c.querySelector('.lib-card__name')?.textContent === arguments[0]);
         return card?.querySelector('[role=progressbar]')?.getAttribute('aria-valuenow') ?? null;`,
        title,
      );
    await waitFor(async () => (await progress()) !== null, "the movie in the history");
    const share = Number(await progress());
    assert.ok(share >= 32 && share <= 34, `history bar at ${share} %`);

    await app.run("location.hash = '#/'");
    await el(continueCard);
    await app.run(
      `document.querySelector('.dash-row[aria-label="Continue Watching"] .poster-card__play[title="Play ${title}"]').click()`,
    );
    await el("[data-testid=movie-native]");
    // mpv starts at the kept position (the core seeks there once the stream is open).
    const secondMpv = await ownMpv(firstMpv);
    await waitFor(async () => ((await mpvProperty(secondMpv, "time-pos")) ?? 0) >= 38.5, "mpv resumed at 40 s", 20000);
    const resumedAt = await mpvProperty(secondMpv, "time-pos");
    assert.ok(resumedAt >= 38.5 && resumedAt < 60, `mpv resumed at ${resumedAt} s`);
    await app.screenshot("movies-resumed");
    await app.run("document.querySelector('.ct-native__stop').click()");
    await overlayClosed();
  });
});
