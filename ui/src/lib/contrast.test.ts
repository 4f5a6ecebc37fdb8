import { describe, expect, it } from "vitest";
import { contrastRatio, parseHex, withContrast, type Rgb } from "./contrast";

const hex = (color: string) => parseHex(color) as Rgb;

describe("contrast", () => {
  it.each([
    ["#000000", "#ffffff", 21],
    ["#ffffff", "#000000", 21],
    ["#777777", "#ffffff", 4.48],
    ["#6f7b8f", "#1e293b", 3.42],
    ["#ffffff", "#a855f7", 3.96],
    ["#123456", "#123456", 1],
  ])("%s on %s measures %s:1", (fg, bg, ratio) => {
    expect(contrastRatio(hex(fg), hex(bg))).toBeCloseTo(ratio, 2);
  });

  it.each(["#fff", "12345g", "#1234567", ""])("%j is no colour", (text) => {
    expect(parseHex(text)).toBeNull();
  });

  it("moves a colour only as far as the ratio needs", () => {
    const white = hex("#ffffff");
    const black = hex("#000000");
    expect(withContrast(hex("#10b981"), black, white, 4.5)).toEqual(hex("#10b981"));
    const darker = withContrast(hex("#10b981"), white, black, 4.5);
    expect(contrastRatio(white, darker)).toBeGreaterThanOrEqual(4.5);
    expect(contrastRatio(white, darker)).toBeLessThan(4.8);
  });
});
