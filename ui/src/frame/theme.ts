// Colour theme: the two background colours by theme name and the accent
// colour with its red, green and blue parts, published as CSS variables.
// Two readable forms of the accent go with them: a fill white text can sit
// on, and a text colour that reads on the theme's backgrounds.
import { blend, contrastRatio, parseHex, relativeLuminance, toHex, withContrast, type Rgb } from "../lib/contrast";

export interface ThemeColors {
  bgPrimary: string;
  bgSecondary: string;
}

const THEMES: Record<string, ThemeColors> = {
  darker: { bgPrimary: "#000000", bgSecondary: "#050505" },
  midnight: { bgPrimary: "#0f172a", bgSecondary: "#1e293b" },
};
const DEFAULT_THEME: ThemeColors = { bgPrimary: "#0c1929", bgSecondary: "#0a1628" };

export const FALLBACK_ACCENT_RGB = "236, 72, 153";

export function themeColors(theme: string | undefined): ThemeColors {
  return (theme !== undefined && Object.hasOwn(THEMES, theme) ? THEMES[theme] : undefined) ?? DEFAULT_THEME;
}

/** "r, g, b" of a six-digit hex colour, with or without "#". */
export function accentRgb(color: string | undefined): string {
  const match = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color ?? "");
  if (!match) return FALLBACK_ACCENT_RGB;
  return match
    .slice(1, 4)
    .map((hex) => parseInt(hex, 16))
    .join(", ");
}

/** WCAG AA for normal text. */
export const TEXT_CONTRAST = 4.5;
const WHITE: Rgb = [255, 255, 255];
const BLACK: Rgb = [0, 0, 0];
/** Opacity of the white wash of cards and rows (--surface-2 in styles/theme.css). */
export const CARD_WASH = 0.06;

/** The backgrounds text is drawn on in a theme: both panels, and a card on the lighter one. */
export function textBackgrounds(colors: ThemeColors): Rgb[] {
  const panels = [colors.bgPrimary, colors.bgSecondary].map((hex) => parseHex(hex) ?? BLACK);
  const lighter = panels.reduce((a, b) => (relativeLuminance(b) > relativeLuminance(a) ? b : a));
  return [...panels, blend(WHITE, CARD_WASH, lighter).map(Math.round) as unknown as Rgb];
}

/** The accent darkened until white text on it reaches AA. */
export function accentFill(accent: Rgb): Rgb {
  return withContrast(accent, WHITE, BLACK, TEXT_CONTRAST);
}

/** The accent lightened until it reads as text on every background of the theme. */
export function accentText(accent: Rgb, colors: ThemeColors): Rgb {
  const darkest = (color: Rgb) => Math.min(...textBackgrounds(colors).map((bg) => contrastRatio(color, bg)));
  for (let step = 0; step <= 50; step++) {
    const mixed = blend(WHITE, step / 50, accent).map(Math.round) as unknown as Rgb;
    if (darkest(mixed) >= TEXT_CONTRAST) return mixed;
  }
  return WHITE;
}

export function themeVariables(theme: string | undefined, accentColor: string | undefined): Record<string, string> {
  const colors = themeColors(theme);
  const rgb = accentRgb(accentColor);
  const accent = rgb.split(", ").map(Number) as unknown as Rgb;
  return {
    "--bg-primary": colors.bgPrimary,
    "--bg-secondary": colors.bgSecondary,
    "--accent-color": accentColor ?? "",
    "--accent-rgb": rgb,
    "--accent-fill": toHex(accentFill(accent)),
    "--accent-text": toHex(accentText(accent, colors)),
  };
}

export function applyTheme(root: HTMLElement, theme: string | undefined, accentColor: string | undefined): void {
  for (const [name, value] of Object.entries(themeVariables(theme, accentColor))) {
    root.style.setProperty(name, value);
  }
}

/** The root's "data-animations" attribute: "off" stops every transition and animation (styles/base.css). */
export function applyAnimationEffects(root: HTMLElement, enabled: boolean): void {
  if (enabled) root.removeAttribute("data-animations");
  else root.setAttribute("data-animations", "off");
}
