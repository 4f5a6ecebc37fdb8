// Panels send text fields as numbers now and then (a channel named 1984, a
// category named 24). Records are built with these fields as text, so that
// every reader can treat them as text.

type Item = Record<string, unknown>;

/** The Xtream fields that hold text (ids are left as the panel sent them). */
export const PANEL_TEXT_FIELDS = [
  "name",
  "title",
  "category_name",
  "stream_icon",
  "epg_channel_id",
  "container_extension",
  "stream_type",
  "cover",
  "plot",
  "genre",
  "release_date",
  "youtube_trailer",
] as const;

/** A value as text: absent stays absent, numbers and flags become their text. */
export function panelText(value: unknown): string | undefined {
  if (value === undefined || value === null) return undefined;
  return typeof value === "string" ? value : typeof value === "object" ? undefined : String(value);
}

/** A copy of a panel object whose text fields are text. */
export function withPanelText<T extends Item>(item: T): T {
  const copy: Item = { ...item };
  for (const field of PANEL_TEXT_FIELDS) {
    if (!(field in copy) || typeof copy[field] === "string") continue;
    const text = panelText(copy[field]);
    if (text === undefined) delete copy[field];
    else copy[field] = text;
  }
  return copy as T;
}
