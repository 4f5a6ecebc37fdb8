import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { invoke, listen } from "./bridge";
import { hydrateAppStore } from "./state/app-store";
import { App } from "./App";
import "./styles/index.css";

declare global {
  interface Window {
    __KESTRO_BRIDGE__?: { invoke: typeof invoke; listen: typeof listen };
  }
}

// The page's own bridge client, reachable by the end-to-end harness.
window.__KESTRO_BRIDGE__ = { invoke, listen };

// The data layer's modules, only while WebDriver drives the page (end-to-end
// tests and benchmarks); a separate chunk that a user's session never loads.
if (navigator.webdriver) void import("./data/automation-entry");

// Files dropped on the window are reported by the shell; never let the web
// view navigate away to a dropped file.
window.addEventListener("dragover", (event) => event.preventDefault());
window.addEventListener("drop", (event) => event.preventDefault());

// The first render waits for the stored state, so no view starts from defaults.
hydrateAppStore()
  .catch((error) => console.error("[App] Failed to load the stored state:", error))
  .finally(() => {
    createRoot(document.getElementById("root")!).render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
  });
