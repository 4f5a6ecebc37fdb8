// parseM3U on a worker thread, its result sent back to the main thread: the
// alternative to parsing in yielding batches on the main thread.
import { parentPort } from "node:worker_threads";
import { parseM3U } from "../../ui/src/data/m3u/parse-m3u";

parentPort!.on("message", async (text: string) => {
  parentPort!.postMessage(await parseM3U(text));
});
