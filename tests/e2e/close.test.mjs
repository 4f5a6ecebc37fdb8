// The close button while the page has a close handler: the page is asked
// first, but a page that does not answer cannot keep the window open.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startApp } from "./harness/index.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe("closing the window", () => {
  let app;

  before(async () => {
    app = await startApp();
    await app.waitForElement("[data-testid=app-root]");
  });

  after(async () => {
    await app?.stop();
  });

  it("closes within a few seconds even when the page hangs", async () => {
    // The page listens for close requests (the frame registers a handler)
    // and asks the core to hold the button.
    await app.invoke("window_set_close_guard", { enabled: true });
    assert.equal(await app.windowOpen(), true);
    // Busy for ten seconds: the close request reaches a page that cannot answer.
    await app.run("setTimeout(() => { const end = Date.now() + 10000; while (Date.now() < end); }, 200)");
    await sleep(400);
    const took = await app.pressClose({ waitMs: 8000 });
    assert.notEqual(took, null, "the window is still open");
    assert.ok(took >= 1900, `closed after ${took} ms, before the page had its two seconds`);
    assert.ok(took < 5000, `closed after ${took} ms`);
  });
});
