// Favourites and history entries for tests: the id doubles as item id and name.
import type { ContentKind, Favorite, HistoryEntry } from "../state/types";

export const fav = (id: string, type: ContentKind, fields: Partial<Favorite> = {}): Favorite => ({
  id,
  type,
  itemId: id,
  name: id,
  addedAt: "",
  ...fields,
});

export const entry = (id: string, type: ContentKind, fields: Partial<HistoryEntry> = {}): HistoryEntry => ({
  id,
  type,
  itemId: id,
  name: id,
  watchedAt: "2026-03-01T10:00:00Z",
  ...fields,
});
