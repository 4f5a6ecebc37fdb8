// Colour theme: the two background colours by theme name and the accent
// colour with its red, green and blue parts, published as CSS variables.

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

export function themeVariables(theme: string | undefined, accentColor: string | undefined): Record<string, string> {
  const colors = themeColors(theme);
  return {
    "--bg-primary": colors.bgPrimary,
    "--bg-secondary": colors.bgSecondary,
    "--accent-color": accentColor ?? "",
    "--accent-rgb": accentRgb(accentColor),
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
