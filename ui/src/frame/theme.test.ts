import { describe, expect, it } from "vitest";
import { contrastRatio, parseHex, type Rgb } from "../lib/contrast";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { TEXT_CONTRAST, accentRgb, applyTheme, textBackgrounds, themeColors, themeVariables } from "./theme";

describe("theme", () => {
  it.each([
    ["darker", "#000000", "#050505"],
    ["midnight", "#0f172a", "#1e293b"],
    ["dark", "#0c1929", "#0a1628"],
    ["toString", "#0c1929", "#0a1628"],
    [undefined, "#0c1929", "#0a1628"],
  ])("theme %s has its background colours", (theme, primary, secondary) => {
    expect(themeColors(theme)).toEqual({ bgPrimary: primary, bgSecondary: secondary });
  });

  it.each([
    ["#a855f7", "168, 85, 247"],
    ["10B981", "16, 185, 129"],
    ["#fff", "236, 72, 153"],
    ["#12345g", "236, 72, 153"],
    ["", "236, 72, 153"],
    [undefined, "236, 72, 153"],
  ])("accent %s gives %s", (color, rgb) => {
    expect(accentRgb(color)).toBe(rgb);
  });

  it("publishes the variables on the element", () => {
    const root = document.createElement("div");
    applyTheme(root, "midnight", "#3b82f6");
    expect(root.style.getPropertyValue("--bg-primary")).toBe("#0f172a");
    expect(root.style.getPropertyValue("--bg-secondary")).toBe("#1e293b");
    expect(root.style.getPropertyValue("--accent-color")).toBe("#3b82f6");
    expect(root.style.getPropertyValue("--accent-rgb")).toBe("59, 130, 246");
  });
});

describe("palette contrast", () => {
  const themeCss = readFileSync(resolve(process.cwd(), "src/styles/theme.css"), "utf8");
  // The text tokens as the style sheet declares them.
  const tokens = Object.fromEntries(
    Array.from(themeCss.matchAll(/(--text-[a-z]+):\s*(#[0-9a-f]{6});/gi), (m) => [m[1], parseHex(m[2]) as Rgb]),
  );
  const themes = ["dark", "darker", "midnight"];

  it.each(themes.flatMap((theme) => ["--text-primary", "--text-secondary", "--text-muted"].map((t) => [theme, t])))(
    "%s: %s reads on every background",
    (theme, token) => {
      expect(tokens[token]).toBeDefined();
      for (const bg of textBackgrounds(themeColors(theme)))
        expect(contrastRatio(tokens[token], bg)).toBeGreaterThanOrEqual(TEXT_CONTRAST);
    },
  );

  it.each(
    themes.flatMap((theme) =>
      ["#a855f7", "#ec4899", "#10b981", "#f97316", "#3b82f6", "#4c1d95", "#fde047"].map((a) => [theme, a]),
    ),
  )("%s with accent %s: white on its fill and the accent as text both read", (theme, accent) => {
    const vars = themeVariables(theme, accent);
    const white = parseHex("#ffffff") as Rgb;
    expect(contrastRatio(white, parseHex(vars["--accent-fill"]) as Rgb)).toBeGreaterThanOrEqual(TEXT_CONTRAST);
    for (const bg of textBackgrounds(themeColors(theme)))
      expect(contrastRatio(parseHex(vars["--accent-text"]) as Rgb, bg)).toBeGreaterThanOrEqual(TEXT_CONTRAST);
  });

  it("white reads on the danger fill", () => {
    const fill = parseHex(/--danger-fill:\s*(#[0-9a-f]{6});/i.exec(themeCss)?.[1] ?? "");
    expect(fill).not.toBeNull();
    expect(contrastRatio(parseHex("#ffffff") as Rgb, fill as Rgb)).toBeGreaterThanOrEqual(TEXT_CONTRAST);
  });

  it("the first paint's accent forms are the default theme's", () => {
    const vars = themeVariables("dark", "#a855f7");
    for (const name of ["--accent-fill", "--accent-text"]) expect(themeCss).toContain(`${name}: ${vars[name]};`);
  });
});
