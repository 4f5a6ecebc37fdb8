// Route paths of the views.
export const ROUTES = {
  home: "/",
  liveTv: "/live-tv",
  movies: "/movies",
  series: "/series",
  epg: "/epg",
  epgV2: "/epg-v2",
  history: "/history",
  favorites: "/favorites",
  multiview: "/multiview",
  settings: "/settings",
} as const;
