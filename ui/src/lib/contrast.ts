// Colour contrast as WCAG 2 measures it, for checking and adjusting the palette.

export type Rgb = readonly [number, number, number];

/** "#rrggbb" or "rrggbb" to its red, green and blue parts; null for anything else. */
export function parseHex(color: string): Rgb | null {
  const match = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color.trim());
  if (!match) return null;
  return [parseInt(match[1], 16), parseInt(match[2], 16), parseInt(match[3], 16)];
}

export function toHex(rgb: Rgb): string {
  return "#" + rgb.map((part) => Math.round(part).toString(16).padStart(2, "0")).join("");
}

function channel(value: number): number {
  const c = value / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function relativeLuminance([r, g, b]: Rgb): number {
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

/** The WCAG contrast ratio of two opaque colours, from 1 to 21. */
export function contrastRatio(fg: Rgb, bg: Rgb): number {
  const a = relativeLuminance(fg);
  const b = relativeLuminance(bg);
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

/** `over` drawn with the given opacity on top of `under`. */
export function blend(over: Rgb, alpha: number, under: Rgb): Rgb {
  return [0, 1, 2].map((i) => over[i] * alpha + under[i] * (1 - alpha)) as unknown as Rgb;
}

/**
 * The colour moved towards `toward` (black or white) just far enough to reach
 * `minRatio` against `against`, in steps of 2 %; the colour itself when it
 * already does.
 */
export function withContrast(color: Rgb, against: Rgb, toward: Rgb, minRatio: number): Rgb {
  for (let step = 0; step <= 50; step++) {
    const mixed = blend(toward, step / 50, color).map(Math.round) as unknown as Rgb;
    if (contrastRatio(mixed, against) >= minRatio) return mixed;
  }
  return toward;
}
