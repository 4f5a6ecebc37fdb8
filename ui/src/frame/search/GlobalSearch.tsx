import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { Clapperboard, Film, Loader2, Search, SearchX, Tv } from "lucide-react";
import { loadM3UPlaylist } from "../../data/m3u/load-m3u";
import { parseM3U } from "../../data/m3u/parse-m3u";
import { readPlaylistCopy } from "../../data/m3u/playlist-copy";
import { xtreamApi } from "../../data/xtream/xtream-api";
import { appStore, useAppStore } from "../../state/app-store";
import type { ChannelRecord, MovieRecord, Playlist, SeriesRecord } from "../../state/types";
import { ProxiedImage } from "../../components/image/ProxiedImage";
import { ROUTES } from "../navigation/routes";
import { loadActiveSearchContent } from "./search-load";
import { channelPlayId } from "./search-records";
import { rankMatches, searchTerm } from "./search-score";
import "./search.css";

type Result =
  | { kind: "channel"; item: ChannelRecord }
  | { kind: "movie"; item: MovieRecord }
  | { kind: "series"; item: SeriesRecord };

const str = (v: unknown) => (v === undefined || v === null || v === "" ? undefined : String(v));
const yearOf = (m: MovieRecord) => str(m.year) ?? str(m.releaseDate)?.slice(0, 4);

async function loadM3UForSearch(playlist: Playlist) {
  if (playlist.url) return loadM3UPlaylist(playlist.url);
  const copy = await readPlaylistCopy(playlist.id);
  return copy ? parseM3U(copy) : { channels: [], groups: [] };
}

function loadActiveContent(): Promise<void> {
  return loadActiveSearchContent(appStore, {
    setCredentials: (c) => xtreamApi.setCredentials(c),
    getLiveCategories: () => xtreamApi.getLiveCategories(),
    getLiveStreams: () => xtreamApi.getLiveStreams(),
    getVodStreams: () => xtreamApi.getVodStreams(),
    getSeries: () => xtreamApi.getSeries(),
    loadM3U: loadM3UForSearch,
  });
}

function Thumb({ src, icon, wide }: { src: unknown; icon: ReactNode; wide?: boolean }) {
  return (
    <span className={`search-thumb${wide ? " search-thumb--wide" : ""}`}>
      <ProxiedImage src={str(src)} fallback={<span className="search-thumb__fallback">{icon}</span>} loading="lazy" />
    </span>
  );
}

export function GlobalSearch() {
  const isOpen = useAppStore((s) => s.isSearchOpen);
  const setSearchOpen = useAppStore((s) => s.setSearchOpen);
  const channels = useAppStore((s) => s.channels);
  const movies = useAppStore((s) => s.movies);
  const series = useAppStore((s) => s.series);
  const navigate = useNavigate();
  const [query, setQuery] = useState("");
  const [loading, setLoading] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  const close = useCallback(() => setSearchOpen(false), [setSearchOpen]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === "k") {
        event.preventDefault();
        const state = appStore.getState();
        state.setSearchOpen(!state.isSearchOpen);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  useEffect(() => {
    if (!isOpen) return;
    setQuery("");
    setHighlight(0);
    const focus = setTimeout(() => field.current?.focus(), 50);
    const state = appStore.getState();
    if (
      state.channels.length === 0 &&
      state.movies.length === 0 &&
      state.series.length === 0 &&
      state.getActivePlaylist()
    ) {
      setLoading(true);
      void loadActiveContent().finally(() => setLoading(false));
    }
    return () => clearTimeout(focus);
  }, [isOpen]);

  const term = searchTerm(query);
  const results = useMemo(() => {
    if (!term) return { channels: [], movies: [], series: [] };
    return {
      channels: rankMatches(
        channels,
        term,
        (c) => c.name,
        (c) => str(c.group) ?? str(c.category_name),
      ),
      movies: rankMatches(movies, term, (m) => m.name),
      series: rankMatches(series, term, (s) => s.name),
    };
  }, [term, channels, movies, series]);

  const flat: Result[] = useMemo(
    () => [
      ...results.channels.map((item) => ({ kind: "channel" as const, item })),
      ...results.movies.map((item) => ({ kind: "movie" as const, item })),
      ...results.series.map((item) => ({ kind: "series" as const, item })),
    ],
    [results],
  );

  useEffect(() => setHighlight(0), [term]);
  useEffect(() => {
    list.current?.querySelector(`[data-index="${highlight}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [highlight]);

  if (!isOpen) return null;

  const open = (result: Result) => {
    close();
    if (result.kind === "channel") {
      navigate(ROUTES.liveTv, { state: { playChannelId: channelPlayId(result.item), channelData: result.item } });
    } else if (result.kind === "movie") {
      navigate(ROUTES.movies, { state: { openMovieId: result.item.id ?? result.item.stream_id } });
    } else {
      navigate(ROUTES.series, { state: { openSeriesId: result.item.series_id ?? result.item.id } });
    }
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (event.key === "ArrowDown") {
      event.preventDefault();
      if (flat.length) setHighlight((h) => (h + 1) % flat.length);
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      if (flat.length) setHighlight((h) => (h - 1 + flat.length) % flat.length);
    } else if (event.key === "Enter") {
      const chosen = flat[highlight];
      if (chosen) {
        event.preventDefault();
        open(chosen);
      }
    }
  };

  let index = -1;
  const row = (result: Result, content: ReactNode) => {
    index += 1;
    const i = index;
    return (
      <button
        key={`${result.kind}-${String(result.item.id ?? result.item.name)}-${i}`}
        type="button"
        role="option"
        aria-selected={i === highlight}
        data-index={i}
        className={`search-result${i === highlight ? " search-result--active" : ""}`}
        onMouseMove={() => setHighlight(i)}
        onClick={() => open(result)}
      >
        {content}
      </button>
    );
  };

  const hasResults = flat.length > 0;
  return (
    <div className="search-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()} onKeyDown={onKeyDown}>
      <div
        className="search-panel"
        role="dialog"
        aria-modal="true"
        aria-label="Global Search"
        data-testid="global-search"
      >
        <div className="search-field">
          <Search size={20} className="search-field__icon" />
          <input
            ref={field}
            className="search-field__input"
            placeholder="Search channels, movies and series..."
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            aria-label="Search"
            role="combobox"
            aria-expanded={hasResults}
            aria-autocomplete="list"
          />
          <button type="button" className="search-field__esc" onClick={close}>
            ESC
          </button>
        </div>
        <div className="search-results" ref={list} role="listbox" aria-label="Results">
          {loading ? (
            <p className="search-state">
              <Loader2 size={22} className="spin" /> Loading content...
            </p>
          ) : !query.trim() ? (
            <p className="search-state">
              <Search size={22} /> Type to start searching...
            </p>
          ) : term && !hasResults ? (
            <p className="search-state">
              <SearchX size={22} />
              <span>
                No results found for <strong>"{query}"</strong>
              </span>
            </p>
          ) : (
            <>
              {results.channels.length > 0 && (
                <section className="search-section">
                  <h3 className="search-section__title">
                    <Tv size={14} /> Live TV
                  </h3>
                  {results.channels.map((c) =>
                    row(
                      { kind: "channel", item: c },
                      <>
                        <Thumb src={c.logo ?? c.stream_icon} icon={<Tv size={18} />} />
                        <span className="search-result__text">
                          <span className="search-result__name">{c.name}</span>
                          <span className="search-result__meta">
                            {str(c.category_name) ?? str(c.group) ?? "Unknown Group"}
                          </span>
                        </span>
                      </>,
                    ),
                  )}
                </section>
              )}
              {results.movies.length > 0 && (
                <section className="search-section">
                  <h3 className="search-section__title">
                    <Film size={14} /> Movies
                  </h3>
                  {results.movies.map((m) =>
                    row(
                      { kind: "movie", item: m },
                      <>
                        <Thumb src={m.poster ?? m.stream_icon} icon={<Film size={18} />} wide />
                        <span className="search-result__text">
                          <span className="search-result__name">{m.name}</span>
                          <span className="search-result__meta">
                            {str(m.rating) && <span>★ {str(m.rating)}</span>}
                            {yearOf(m) && <span>• {yearOf(m)}</span>}
                          </span>
                        </span>
                      </>,
                    ),
                  )}
                </section>
              )}
              {results.series.length > 0 && (
                <section className="search-section">
                  <h3 className="search-section__title">
                    <Clapperboard size={14} /> Series
                  </h3>
                  {results.series.map((s) =>
                    row(
                      { kind: "series", item: s },
                      <>
                        <Thumb src={s.cover ?? s.poster} icon={<Clapperboard size={18} />} wide />
                        <span className="search-result__text">
                          <span className="search-result__name">{s.name}</span>
                          <span className="search-result__meta">
                            {str(s.rating) && <span>★ {str(s.rating)}</span>}
                            {str(s.release_date) && <span>• {str(s.release_date)}</span>}
                          </span>
                        </span>
                      </>,
                    ),
                  )}
                </section>
              )}
            </>
          )}
        </div>
        <footer className="search-footer">
          <span>
            <kbd>↑</kbd>
            <kbd>↓</kbd> to navigate
          </span>
          <span>
            <kbd>↵</kbd> to select
          </span>
          <span className="search-footer__label">Global Search</span>
        </footer>
      </div>
    </div>
  );
}
