// Asks the application's own mpv for a property over its control socket.
// The application's command sends and never answers, so the test talks to
// mpv itself. Several runs may share the machine: the mpv is the one whose
// HOME is this application's.
import { readdirSync, readFileSync } from "node:fs";
import { createConnection } from "node:net";

function readProc(pid, file) {
  try {
    return readFileSync(`/proc/${pid}/${file}`);
  } catch {
    return null; // gone, or not ours to read
  }
}

/** The command line (arguments) of the mpv running with this HOME, or null. */
export function mpvCommandLineOf(home) {
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    if (String(readProc(pid, "comm") ?? "").trim() !== "mpv") continue;
    const environ = String(readProc(pid, "environ") ?? "").split("\0");
    if (!environ.includes(`HOME=${home}`)) continue;
    return String(readProc(pid, "cmdline") ?? "").split("\0");
  }
  return null;
}

/** The control socket of the mpv running with this HOME, or null. */
export function mpvSocketOf(home) {
  const socket = mpvCommandLineOf(home)?.find((a) => a.startsWith("--input-ipc-server="));
  return socket ? socket.slice("--input-ipc-server=".length) : null;
}

/** The property's value from the mpv at this socket, or null when none answers or it has none yet. */
export function mpvProperty(path, name, timeoutMs = 2000) {
  return new Promise((resolve) => {
    const socket = createConnection(path);
    let buffer = "";
    const done = (value) => {
      clearTimeout(timer);
      socket.destroy();
      resolve(value);
    };
    const timer = setTimeout(() => done(null), timeoutMs);
    socket.on("error", () => done(null));
    socket.on("connect", () => socket.write(JSON.stringify({ command: ["get_property", name], request_id: 1 }) + "\n"));
    socket.on("data", (chunk) => {
      buffer += chunk;
      for (const line of buffer.split("\n").slice(0, -1)) {
        const reply = JSON.parse(line);
        if (reply.request_id === 1) done(reply.error === "success" ? reply.data : null);
      }
      buffer = buffer.slice(buffer.lastIndexOf("\n") + 1);
    });
  });
}
