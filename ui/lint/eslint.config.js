// Lint rules of the interface. Run from ui/: `npm --prefix lint run lint` (see scripts/lint.sh).
import path from "node:path";
import { createNodeResolver, importX } from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const ui = path.resolve(import.meta.dirname, "..");

// The layers of src/, lowest first. A folder imports only from the rows
// below its own; folders on one row do not import each other (the views
// stay apart). The README's Layout lists the same order.
const LAYERS = [
  ["lib", "config"],
  ["bridge"],
  ["shell"],
  ["state"],
  ["data"],
  ["components"],
  ["player"],
  ["frame"],
  ["catalogue"],
  ["live", "settings", "guide-view", "movies", "series", "library", "dashboard", "multiview"],
  ["App.tsx"],
  ["main.tsx"],
];

const src = (name) => `./src/${name}`;

function layerZones() {
  const zones = [];
  LAYERS.forEach((row, index) => {
    const above = LAYERS.slice(index + 1).flat();
    for (const name of row) {
      const from = [...above, ...row.filter((other) => other !== name)].map(src);
      if (from.length > 0) {
        zones.push({
          target: src(name),
          from,
          message: `${name} imports only from the layers below it (LAYERS in lint/eslint.config.js).`,
        });
      }
    }
  });
  return zones;
}

// Source flows and caches take the store as an argument: data sees the state
// layer's types and pure helpers, never the store itself (its tests build one).
const storeZone = {
  target: src("data"),
  from: src("state"),
  except: ["./types.ts", "./store-types.ts", "./ids.ts"],
  message: "data takes the store as an argument; import only state's types.",
};

// Test helpers are for tests and benchmarks only.
const testHelperZone = {
  target: "./src",
  from: src("test"),
  message: "src/test holds test helpers; application code does not import them.",
};

const testFiles = ["src/**/*.test.{ts,tsx}", "src/**/*.bench.{ts,tsx}", "src/test/**"];

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**", "lint/**"] },
  {
    files: ["src/**/*.{ts,tsx}", "vite.config.ts"],
    // No rule is switched off in a comment: a hook's dependencies are made
    // right instead (useEffectEvent for what an effect reads but does not
    // react to), and an exception to any rule is written here, where it is seen.
    linterOptions: { noInlineConfig: true },
    extends: [tseslint.configs.recommended],
    plugins: { "react-hooks": reactHooks, "import-x": importX },
    settings: { "import-x/resolver-next": [createNodeResolver({ extensions: [".ts", ".tsx", ".js", ".css"] })] },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    ignores: testFiles,
    rules: {
      "import-x/no-restricted-paths": ["error", { basePath: ui, zones: [...layerZones(), storeZone, testHelperZone] }],
      // The layers above prove one-way imports between folders; this proves it inside them.
      "import-x/no-cycle": "error",
    },
  },
  {
    files: testFiles,
    rules: { "import-x/no-restricted-paths": ["error", { basePath: ui, zones: layerZones() }] },
  },
);
