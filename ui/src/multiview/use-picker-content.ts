// The picker's lists for the active source, loaded each time it opens: the
// categories and all channels (Xtream: from the panel; M3U: from the playlist),
// less what the visibility rule leaves out.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { VisibilityRules } from "../frame/content-visibility";
import { m3uSourceEntries } from "../data/m3u/load-m3u";
import { sourceClient } from "../data/xtream/xtream-api";
import { text } from "../lib/text";
import { useAppStore } from "../state/app-store";
import { emptyFilters } from "../state/defaults";
import type { Playlist } from "../state/types";
import {
  m3uChannel,
  shownCategories,
  shownChannels,
  xtreamChannel,
  type PickerCategory,
  type SlotChannel,
} from "./multiview-rules";

interface Content {
  categories: PickerCategory[];
  all: SlotChannel[];
}

async function loadContent(playlist: Playlist, rules: VisibilityRules): Promise<Content> {
  if (playlist.type === "xtream") {
    const api = sourceClient(playlist);
    const [categories, streams] = await Promise.all([api.getLiveCategories(), api.getLiveStreams()]);
    const listed = categories.map((c) => ({ id: text(c.category_id), name: text(c.category_name) }));
    const names = new Map(listed.map((c) => [c.id, c.name]));
    return {
      categories: shownCategories(listed, rules),
      all: shownChannels(streams.map(xtreamChannel), rules, (c) => names.get(c.group)),
    };
  }
  const playlistResult = await m3uSourceEntries(playlist);
  const categories = playlistResult.groups.map((g) => ({ id: g, name: g }));
  return {
    categories: shownCategories(categories, rules),
    all: shownChannels(playlistResult.channels.map(m3uChannel), rules),
  };
}

export function usePickerContent(open: boolean, playlist: Playlist | null) {
  const filters = useAppStore((s) => (s.activePlaylistId ? s.contentFilters[s.activePlaylistId] : undefined));
  const lockedCategories = useAppStore((s) => s.lockedCategories);
  const isParentalLocked = useAppStore((s) => s.isParentalLocked);
  const rules = useMemo(
    () => ({ filters: filters ?? emptyFilters(), lockedCategories, isParentalLocked }),
    [filters, lockedCategories, isParentalLocked],
  );
  const [content, setContent] = useState<Content>({ categories: [], all: [] });
  const [ofCategory, setOfCategory] = useState<SlotChannel[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState("");
  // A category's own fetch: its failure belongs to that category, not to the
  // picker's other modes, and the next category asked for replaces it.
  const [categoryLoading, setCategoryLoading] = useState(false);
  const [categoryError, setCategoryError] = useState("");
  const loadToken = useRef(0);
  const categoryToken = useRef(0);

  // Loaded again for another source or other rules, not when the source's record
  // gets fresh account figures (a reload would take the tiles from under the pointer).
  const source = useRef(playlist);
  source.current = playlist;
  const playlistId = playlist?.id;
  useEffect(() => {
    const current = source.current;
    if (!open || !current) return;
    const mine = ++loadToken.current;
    setLoading(true);
    setError("");
    loadContent(current, rules)
      .then((loaded) => mine === loadToken.current && setContent(loaded))
      .catch((failure) => {
        console.error("[MultiView] Failed to load content:", failure);
        if (mine === loadToken.current) setError("Failed to load content");
      })
      .finally(() => mine === loadToken.current && setLoading(false));
  }, [open, playlistId, rules]);

  /** A category's channels: for Xtream asked from the panel (only that category's), for M3U its group. */
  const showCategory = useCallback(
    async (categoryId: string) => {
      if (!playlist) return;
      const mine = ++categoryToken.current;
      setCategoryError("");
      if (playlist.type !== "xtream") {
        setCategoryLoading(false);
        setOfCategory(content.all.filter((c) => c.group === categoryId));
        return;
      }
      setCategoryLoading(true);
      setOfCategory([]);
      try {
        const streams = await sourceClient(playlist).getLiveStreams(categoryId);
        const name = content.categories.find((c) => c.id === categoryId)?.name;
        const listed = streams.map(xtreamChannel).filter((c) => c.group === categoryId);
        if (mine === categoryToken.current) setOfCategory(shownChannels(listed, rules, () => name));
      } catch (failure) {
        console.error("[MultiView] Failed to load content:", failure);
        if (mine === categoryToken.current) setCategoryError("Failed to load content");
      } finally {
        if (mine === categoryToken.current) setCategoryLoading(false);
      }
    },
    [playlist, content, rules],
  );

  return { ...content, ofCategory, loading, error, categoryLoading, categoryError, showCategory };
}
