// The categories the content manager lists for a kind: the provider's for an
// Xtream source (fetched once per kind and visit), else the store's values.
import { useEffect, useMemo, useRef, useState } from "react";
import { sourceClient, type XtreamClient } from "../../data/xtream/xtream-api";
import { appStore, useAppStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { providerCategories, storeCategories, type ContentKind, type ManagedCategory } from "./content-rules";

const FETCH: Record<ContentKind, (api: XtreamClient) => Promise<Record<string, unknown>[]>> = {
  live: (api) => api.getLiveCategories(),
  movies: (api) => api.getVodCategories(),
  series: (api) => api.getSeriesCategories(),
};

const isXtream = (p: Playlist | null | undefined): p is Playlist => !!p && p.type === "xtream" && !!p.server;

export interface ManagedCategories {
  categories: ManagedCategory[];
  loading: boolean;
  fromProvider: boolean;
}

/** Fetched lists kept for one visit of the tab, per source and kind. */
export type FetchedCategories = Map<string, ManagedCategory[]>;

export function useManagedCategories(kind: ContentKind | null, visit?: FetchedCategories): ManagedCategories {
  const playlist = useAppStore((s) => s.getActivePlaylist());
  const items = useAppStore((s) =>
    kind === "live" ? s.channels : kind === "movies" ? s.movies : kind === "series" ? s.series : null,
  );
  const own = useRef<FetchedCategories>(new Map());
  const fetched = visit ?? own.current;
  const [, setVersion] = useState(0);
  const [loading, setLoading] = useState(false);
  const key = playlist && kind ? `${playlist.id}:${kind}` : "";
  const provider = isXtream(playlist);

  useEffect(() => {
    const playlist = appStore.getState().getActivePlaylist();
    if (!provider || !kind || !playlist || fetched.has(key)) return;
    let current = true;
    setLoading(true);
    (async () => {
      try {
        const api = sourceClient(playlist);
        await api.authenticate();
        fetched.set(key, providerCategories(await FETCH[kind](api)));
      } catch (error) {
        console.error(`[Settings] Failed to load ${kind} categories:`, error);
      }
      if (current) {
        setLoading(false);
        setVersion((v) => v + 1);
      }
    })();
    return () => {
      current = false;
    };
  }, [key, provider, kind, fetched]);

  const fromStore = useMemo(
    () => (kind ? storeCategories(kind, (items ?? []) as unknown as Record<string, unknown>[]) : []),
    [kind, items],
  );
  if (!kind) return { categories: [], loading: false, fromProvider: provider };
  if (provider) return { categories: fetched.get(key) ?? [], loading, fromProvider: true };
  return { categories: fromStore, loading: false, fromProvider: false };
}
