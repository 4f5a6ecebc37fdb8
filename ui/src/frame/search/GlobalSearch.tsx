import { useCallback, useEffect, useId, useMemo, useRef, useState, type ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { Bell, BellRing, CalendarClock, Clapperboard, Film, Loader2, Search, SearchX, Tv } from "lucide-react";
import { m3uSourceEntries } from "../../data/m3u/load-m3u";
import { isSeparatorName } from "../../data/m3u/separator";
import { xtreamClient } from "../../data/xtream/xtream-api";
import { appStore, useAppStore } from "../../state/app-store";
import type { ChannelRecord, MovieRecord, Playlist, SeriesRecord } from "../../state/types";
import { useMayOpen } from "../../state/use-may-open";
import { ProxiedImage } from "../../components/image/ProxiedImage";
import { decodeDisplayText } from "../decode-display-text";
import { useGuideReminders } from "../guide/programme-reminders";
import { ROUTES } from "../navigation/routes";
import { programmeWhen } from "./programme-when";
import { loadActiveSearchContent, missingSearchKinds, type SearchKinds } from "./search-load";
import { channelPlayId } from "./search-records";
import { rankMatches, searchTerm } from "./search-score";
import { useProgrammeSearch, type ProgrammeResult } from "./use-programme-search";
import "./search.css";

type Result =
  | { kind: "channel"; item: ChannelRecord }
  | { kind: "movie"; item: MovieRecord }
  | { kind: "series"; item: SeriesRecord }
  | { kind: "programme"; item: ProgrammeResult };

const resultKey = (result: Result) =>
  result.kind === "programme" ? `${result.item.programme.id}` : `${String(result.item.id ?? result.item.name)}`;

const str = (v: unknown) => (v === undefined || v === null || v === "" ? undefined : String(v));
const yearOf = (m: MovieRecord) => str(m.year) ?? str(m.releaseDate)?.slice(0, 4);

const loadM3UForSearch = (playlist: Playlist) => m3uSourceEntries(playlist);

function loadActiveContent(kinds: SearchKinds): Promise<void> {
  return loadActiveSearchContent(
    appStore,
    {
      xtreamOf: xtreamClient,
      loadM3U: loadM3UForSearch,
    },
    kinds,
  );
}

function Thumb({ src, icon, wide }: { src: unknown; icon: ReactNode; wide?: boolean }) {
  return (
    <span className={`search-thumb${wide ? " search-thumb--wide" : ""}`}>
      <ProxiedImage src={str(src)} fallback={<span className="search-thumb__fallback">{icon}</span>} loading="lazy" />
    </span>
  );
}

/** The elements Tab moves between inside the open search. */
function tabStops(panel: HTMLElement): HTMLElement[] {
  return Array.from(panel.querySelectorAll<HTMLElement>("input, button, [tabindex]")).filter(
    (e) => e.tabIndex >= 0 && !(e as HTMLButtonElement).disabled,
  );
}

interface Section {
  kind: Result["kind"];
  title: string;
  icon: ReactNode;
  results: Result[];
}

export function GlobalSearch() {
  const isOpen = useAppStore((s) => s.isSearchOpen);
  const setSearchOpen = useAppStore((s) => s.setSearchOpen);
  const channels = useAppStore((s) => s.channels);
  const movies = useAppStore((s) => s.movies);
  const series = useAppStore((s) => s.series);
  const activeSource = useAppStore((s) => s.getActivePlaylist());
  const navigate = useNavigate();
  // Read when the search opens, not at start-up: the search is mounted all the time.
  const { reminders, toggle: toggleReminder } = useGuideReminders(undefined, isOpen);
  const [query, setQuery] = useState("");
  const [loading, setLoading] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const ids = useId();
  const listId = `${ids}-results`;
  const optionId = (index: number) => `${ids}-option-${index}`;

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
    // Focus goes back where it was when the search closes, unless what had it
    // went away with the view a result opened.
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    setQuery("");
    setHighlight(0);
    const focus = setTimeout(() => field.current?.focus(), 50);
    const missing = missingSearchKinds(appStore.getState());
    if (missing) {
      setLoading(true);
      void loadActiveContent(missing).finally(() => setLoading(false));
    }
    return () => {
      clearTimeout(focus);
      if (opener && opener !== document.body && opener.isConnected) opener.focus();
    };
  }, [isOpen]);

  const term = searchTerm(query);
  // The lists were filtered when loaded; a lock turned on since (or lists another view loaded) is applied here.
  const mayOpen = useMayOpen();
  const offeredChannels = useMemo(
    () => channels.filter((c) => !isSeparatorName(String(c.name ?? "")) && mayOpen(c)),
    [channels, mayOpen],
  );
  const results = useMemo(() => {
    if (!term) return { channels: [], movies: [], series: [] };
    const allowed = (type: "movie" | "series") => (item: MovieRecord | SeriesRecord) =>
      mayOpen({ type, category_id: item.category_id });
    return {
      channels: rankMatches(
        offeredChannels,
        term,
        (c) => c.name,
        (c) => str(c.group) ?? str(c.category_name),
      ),
      movies: rankMatches(movies.filter(allowed("movie")), term, (m) => m.name),
      series: rankMatches(series.filter(allowed("series")), term, (s) => s.name),
    };
  }, [term, offeredChannels, movies, series, mayOpen]);

  const programmes = useProgrammeSearch(isOpen, term, activeSource ?? null, offeredChannels);

  const sections: Section[] = useMemo(
    () =>
      [
        {
          kind: "channel" as const,
          title: "Live TV",
          icon: <Tv size={14} />,
          results: results.channels.map((item) => ({ kind: "channel" as const, item })),
        },
        {
          kind: "programme" as const,
          title: "Programmes",
          icon: <CalendarClock size={14} />,
          results: programmes.map((item) => ({ kind: "programme" as const, item })),
        },
        {
          kind: "movie" as const,
          title: "Movies",
          icon: <Film size={14} />,
          results: results.movies.map((item) => ({ kind: "movie" as const, item })),
        },
        {
          kind: "series" as const,
          title: "Series",
          icon: <Clapperboard size={14} />,
          results: results.series.map((item) => ({ kind: "series" as const, item })),
        },
      ].filter((section) => section.results.length > 0),
    [results, programmes],
  );
  const flat = useMemo(() => sections.flatMap((section) => section.results), [sections]);
  // The option announced as active is the one Enter opens, also when the
  // results change under the highlight.
  const active = flat.length === 0 ? -1 : Math.min(highlight, flat.length - 1);
  const hasResults = flat.length > 0;
  const expanded = hasResults && !loading;

  useEffect(() => setHighlight(0), [term]);
  useEffect(() => {
    list.current?.querySelector(`[data-index="${active}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [active]);

  if (!isOpen) return null;
  const playChannel = (channel: ChannelRecord) =>
    navigate(ROUTES.liveTv, { state: { playChannelId: channelPlayId(channel), channelData: channel } });

  const open = (result: Result) => {
    if (result.kind === "programme" && result.item.programme.start > Date.now()) {
      // A programme still to come offers its reminder; the search stays open to show it set.
      const { programme, channel } = result.item;
      void toggleReminder(programme, { name: String(channel.name ?? ""), id: String(channelPlayId(channel) ?? "") });
      return;
    }
    close();
    if (result.kind === "programme") {
      playChannel(result.item.channel);
    } else if (result.kind === "channel") {
      playChannel(result.item);
    } else if (result.kind === "movie") {
      navigate(ROUTES.movies, { state: { openMovieId: result.item.id ?? result.item.stream_id } });
    } else {
      navigate(ROUTES.series, { state: { openSeriesId: result.item.series_id ?? result.item.id } });
    }
  };

  const keepTabInside = (event: React.KeyboardEvent) => {
    const stops = panel.current ? tabStops(panel.current) : [];
    if (stops.length === 0) return;
    const at = stops.indexOf(document.activeElement as HTMLElement);
    const next = event.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : at + 1 >= stops.length ? 0 : at + 1;
    event.preventDefault();
    stops[next].focus();
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (event.key === "Tab") {
      keepTabInside(event);
    } else if (event.key === "ArrowDown") {
      event.preventDefault();
      if (flat.length) setHighlight((active + 1) % flat.length);
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      if (flat.length) setHighlight((active - 1 + flat.length) % flat.length);
    } else if (event.key === "Enter") {
      const chosen = expanded ? flat[active] : undefined;
      if (chosen) {
        event.preventDefault();
        open(chosen);
      }
    }
  };

  const details = (result: Result): ReactNode => {
    if (result.kind === "programme") {
      const { programme, channel } = result.item;
      const upcoming = programme.start > Date.now();
      const reminded = reminders.has(programme.id);
      return (
        <>
          <Thumb src={channel.logo ?? channel.stream_icon} icon={<CalendarClock size={18} />} />
          <span className="search-result__text">
            <span className="search-result__name">{decodeDisplayText(programme.title)}</span>
            <span className="search-result__meta">
              <span>{programmeWhen(programme, Date.now())}</span>
              <span>• {channel.name}</span>
            </span>
          </span>
          {upcoming && (
            <span className={`search-result__remind${reminded ? " search-result__remind--set" : ""}`}>
              {reminded ? <BellRing size={14} /> : <Bell size={14} />} {reminded ? "Reminder set" : "Remind me"}
            </span>
          )}
        </>
      );
    }
    if (result.kind === "channel") {
      const c = result.item;
      return (
        <>
          <Thumb src={c.logo ?? c.stream_icon} icon={<Tv size={18} />} />
          <span className="search-result__text">
            <span className="search-result__name">{c.name}</span>
            <span className="search-result__meta">{str(c.category_name) ?? str(c.group) ?? "Unknown Group"}</span>
          </span>
        </>
      );
    }
    if (result.kind === "movie") {
      const m = result.item;
      return (
        <>
          <Thumb src={m.poster ?? m.stream_icon} icon={<Film size={18} />} wide />
          <span className="search-result__text">
            <span className="search-result__name">{m.name}</span>
            <span className="search-result__meta">
              {str(m.rating) && <span>★ {str(m.rating)}</span>}
              {yearOf(m) && <span>• {yearOf(m)}</span>}
            </span>
          </span>
        </>
      );
    }
    const s = result.item;
    return (
      <>
        <Thumb src={s.cover ?? s.poster} icon={<Clapperboard size={18} />} wide />
        <span className="search-result__text">
          <span className="search-result__name">{s.name}</span>
          <span className="search-result__meta">
            {str(s.rating) && <span>★ {str(s.rating)}</span>}
            {str(s.release_date) && <span>• {str(s.release_date)}</span>}
          </span>
        </span>
      </>
    );
  };

  // Options are not tab stops: the field keeps the focus and names the
  // active option, so arrows, Enter and typing all act on one place.
  let index = -1;
  const option = (result: Result) => {
    index += 1;
    const i = index;
    return (
      <div
        key={`${result.kind}-${resultKey(result)}-${i}`}
        id={optionId(i)}
        role="option"
        aria-selected={i === active}
        data-index={i}
        className={`search-result${i === active ? " search-result--active" : ""}`}
        onMouseMove={() => setHighlight(i)}
        onClick={() => open(result)}
      >
        {details(result)}
      </div>
    );
  };

  return (
    <div className="search-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()} onKeyDown={onKeyDown}>
      <div
        ref={panel}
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
            aria-expanded={expanded}
            aria-controls={listId}
            aria-activedescendant={expanded ? optionId(active) : undefined}
            aria-autocomplete="list"
          />
          <button type="button" className="search-field__esc" onClick={close}>
            ESC
          </button>
        </div>
        <div className="search-results" ref={list}>
          {loading ? (
            <p className="search-state" role="status">
              <Loader2 size={22} className="spin" /> Loading content...
            </p>
          ) : !query.trim() ? (
            <p className="search-state">
              <Search size={22} /> Type to start searching...
            </p>
          ) : term && !hasResults ? (
            <p className="search-state" role="status">
              <SearchX size={22} />
              <span>
                No results found for <strong>"{query}"</strong>
              </span>
            </p>
          ) : null}
          {/* Always present, so the field's aria-controls names an element. */}
          <div id={listId} role="listbox" aria-label="Results" hidden={!expanded}>
            {sections.map((section) => (
              <div
                key={section.kind}
                className="search-section"
                role="group"
                aria-labelledby={`${ids}-${section.kind}`}
              >
                <div className="search-section__title" id={`${ids}-${section.kind}`} role="presentation">
                  {section.icon} {section.title}
                </div>
                {section.results.map(option)}
              </div>
            ))}
          </div>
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
