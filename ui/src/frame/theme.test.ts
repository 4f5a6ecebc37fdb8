import { describe, expect, it } from "vitest";
import { accentRgb, applyTheme, themeColors } from "./theme";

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
