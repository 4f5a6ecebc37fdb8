import { readFileSync } from "node:fs";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The version is set once, in the root CMakeLists.txt's project(); the
// interface reads it from there as VITE_APP_VERSION.
function projectVersion(): string {
  const cmake = readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8");
  const version = /project\(\s*\w+\s+VERSION\s+([0-9.]+)/.exec(cmake)?.[1];
  if (!version) throw new Error("CMakeLists.txt: project() names no VERSION");
  return version;
}

export default defineConfig({
  plugins: [react()],
  define: { "import.meta.env.VITE_APP_VERSION": JSON.stringify(projectVersion()) },
  // Relative asset paths work both from app://localhost and the dev server.
  base: "./",
  clearScreen: false,
  server: { port: 1420, strictPort: true },
  build: { target: "safari16", outDir: "dist", emptyOutDir: true, chunkSizeWarningLimit: 2048 },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
