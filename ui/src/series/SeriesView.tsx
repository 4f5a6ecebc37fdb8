// The Series view: categories, search, sorts and the series as a grid or a
// list, the details panel beside them with seasons and episodes, and the
// episode playing in mpv or in the window. The hooks beside it load, play
// and act on intents; this view puts them together.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router-dom";
import { ArrowDownWideNarrow, ArrowUpNarrowWide, LayoutGrid, List, RefreshCw, Search, Tv } from "lucide-react";
import { isInShell } from "../bridge";
import { CardGrid } from "../components/catalogue/CardGrid";
import { CategoryPanel } from "../components/catalogue/CategoryPanel";
import { ALL_ID, FAVORITES_ID, type SortOrder } from "../components/catalogue/catalogue-rules";
import { useResizableWidth } from "../components/resize/use-resizable-width";
import { HeaderBar } from "../frame/header/HeaderBar";
import { ROUTES } from "../frame/navigation/routes";
import { appWindow } from "../shell";
import { appStore, useAppStore } from "../state/app-store";
import type { SeriesRecord } from "../state/types";
import type { Episode } from "./episode-rules";
import { SeriesGridCard, SeriesListCard } from "./SeriesCards";
import { SeriesDetailsPanel } from "./SeriesDetailsPanel";
import { EpisodeOverlay, EpisodePlayer } from "./SeriesPlayers";
import {
  readSeriesOrder,
  readSeriesSort,
  SERIES_SORT_LABELS,
  seriesFavoriteIds,
  seriesIdOf,
  shownSeries,
  storeSeriesSort,
  type SeriesSortBy,
} from "./series-rules";
import { isXtream, useSeriesCatalogue } from "./use-series-catalogue";
import { useSeriesDetails } from "./use-series-details";
import { useSeriesIntents } from "./use-series-intents";
import { useSeriesPlayback } from "./use-series-playback";
import "../components/catalogue/catalogue.css";
import "./series.css";

const storage = () => window.localStorage;

export function toggleFavoriteSeries(series: SeriesRecord): void {
  const id = seriesIdOf(series);
  if (!id) return;
  const store = appStore.getState();
  if (store.isFavorite("series", series.series_id)) {
    const favorite = store.favorites.find((f) => f.type === "series" && String(f.itemId) === id);
    if (favorite) store.removeFavorite(favorite.id);
  } else {
    const cover = (series.cover as string | undefined) ?? "";
    store.addFavorite({ type: "series", itemId: series.series_id, name: String(series.name ?? ""), logo: cover });
  }
}

async function setFullscreen(on: boolean): Promise<void> {
  if (!isInShell()) return;
  await appWindow.setFullscreen(on).catch((error) => console.error("[Series] Fullscreen error:", String(error)));
}

export function SeriesView() {
  const navigate = useNavigate();
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const favorites = useAppStore((s) => s.favorites);
  const isNativePlaying = useAppStore((s) => s.isNativePlaying);
  const [search, setSearch] = useState("");
  const catalogue = useSeriesCatalogue(playlist, search);
  const details = useSeriesDetails(isXtream(playlist));
  const playback = useSeriesPlayback();
  const panel = useResizableWidth("seriesSidebarWidth", 240, 180, 400);
  const [sortBy, setSortBy] = useState<SeriesSortBy>(() => readSeriesSort(storage()));
  const [order, setOrder] = useState<SortOrder>(() => readSeriesOrder(storage()));
  const [layout, setLayout] = useState<"grid" | "list">("grid");
  const [theater, setTheater] = useState(false);

  const favoriteIds = useMemo(() => seriesFavoriteIds(favorites), [favorites]);
  const shown = useMemo(
    () => shownSeries({ series: catalogue.series, category: catalogue.selected, search, sortBy, order, favoriteIds }),
    [catalogue.series, catalogue.selected, search, sortBy, order, favoriteIds],
  );

  const changeSort = (nextSort: SeriesSortBy, nextOrder: SortOrder) => {
    setSortBy(nextSort);
    setOrder(nextOrder);
    storeSeriesSort(storage(), nextSort, nextOrder);
  };

  const { open } = details;
  const openSeries = useCallback((series: SeriesRecord) => void open(series), [open]);
  const { play } = playback;

  useSeriesIntents({
    playlist,
    series: catalogue.series,
    details: details.details,
    setSearch,
    select: catalogue.select,
    open: openSeries,
    play,
  });

  const { native, internal, stop, closeInternal } = playback;
  // Escape stops the external player; in the window it leaves theater mode first.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (native) void stop();
      else if (theater) {
        setTheater(false);
        void setFullscreen(false);
      } else if (internal) closeInternal();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [native, internal, theater, stop, closeInternal]);

  // Nothing plays: a video left from the window's player must not play on unseen.
  const idle = !native && !internal && !isNativePlaying;
  useEffect(() => {
    if (idle) document.querySelectorAll("video").forEach((video) => video.pause());
  }, [idle]);

  if (!playlist) {
    return (
      <div className="page ct-view">
        <HeaderBar />
        <div className="ct-none">
          <Tv size={40} />
          <h2>No Playlist Configured</h2>
          <p>Add a playlist in Settings to browse Series</p>
          <button type="button" className="btn btn--primary" onClick={() => navigate(ROUTES.settings)}>
            Go to Settings
          </button>
        </div>
      </div>
    );
  }

  if (native)
    return (
      <EpisodeOverlay
        playing={native}
        onStop={() => void stop()}
        onPrevious={playback.previous}
        onNext={playback.next}
      />
    );

  if (internal) {
    return (
      <div className={`page ct-view${theater ? " ct-view--theater" : ""}`}>
        {!theater && <HeaderBar />}
        <EpisodePlayer
          key={playback.attempt}
          playback={internal}
          theater={theater}
          onToggleTheater={() => {
            void setFullscreen(!theater);
            setTheater(!theater);
          }}
          onError={playback.internalFailed}
          onEnded={playback.internalEnded}
          onNext={playback.next}
          onPrevious={playback.previous}
          onTryExternal={() => void play(internal)}
          onClose={() => {
            if (theater) void setFullscreen(false);
            setTheater(false);
            closeInternal();
          }}
        />
      </div>
    );
  }

  const opened = details.details;
  const playEpisode = (season: string, episode: Episode) =>
    opened && void play({ series: opened.series, season, episode, seasons: opened.seasons });
  const selectedName =
    catalogue.selected === ALL_ID
      ? "All Series"
      : catalogue.selected === FAVORITES_ID
        ? "Favorites"
        : (catalogue.categories.find((c) => c.id === catalogue.selected)?.name ?? "Series");
  const isM3u = playlist.type !== "xtream";
  const Card = layout === "grid" ? SeriesGridCard : SeriesListCard;
  return (
    <div className="page ct-view" data-testid="series">
      <HeaderBar />
      <div className="ct-body">
        <CategoryPanel
          allLabel="All Series"
          emptyText={catalogue.loading ? undefined : "No categories found"}
          width={panel.width}
          sourceName={playlist.name}
          categories={catalogue.categories}
          selected={catalogue.selected}
          favoriteCount={favoriteIds.size}
          onSelect={catalogue.select}
          onHome={() => navigate(ROUTES.home)}
          resize={panel.edge((x) => x)}
        />
        <main className="ct-main" aria-label="Series">
          <div className="ct-toolbar">
            <label className="ct-search">
              <Search size={14} />
              <input
                value={search}
                placeholder="Search series..."
                aria-label="Search series"
                onChange={(e) => setSearch(e.currentTarget.value)}
              />
            </label>
            <select
              className="ct-sort"
              aria-label="Sort by"
              value={sortBy}
              onChange={(e) => changeSort(e.currentTarget.value as SeriesSortBy, order)}
            >
              {(Object.keys(SERIES_SORT_LABELS) as SeriesSortBy[]).map((key) => (
                <option key={key} value={key}>
                  {SERIES_SORT_LABELS[key]}
                </option>
              ))}
            </select>
            {sortBy !== "default" && (
              <button
                type="button"
                className="btn btn--ghost ct-order"
                title={order === "asc" ? "Ascending" : "Descending"}
                aria-label={order === "asc" ? "Ascending" : "Descending"}
                onClick={() => changeSort(sortBy, order === "asc" ? "desc" : "asc")}
              >
                {order === "asc" ? <ArrowUpNarrowWide size={16} /> : <ArrowDownWideNarrow size={16} />}
              </button>
            )}
            <button type="button" className="btn btn--ghost" onClick={catalogue.refresh} disabled={isM3u}>
              <RefreshCw size={14} /> Refresh Content
            </button>
            <div className="sr-layout" role="group" aria-label="Layout">
              <button
                type="button"
                className={`btn btn--ghost${layout === "grid" ? " sr-layout--on" : ""}`}
                aria-label="Grid"
                aria-pressed={layout === "grid"}
                onClick={() => setLayout("grid")}
              >
                <LayoutGrid size={16} />
              </button>
              <button
                type="button"
                className={`btn btn--ghost${layout === "list" ? " sr-layout--on" : ""}`}
                aria-label="List"
                aria-pressed={layout === "list"}
                onClick={() => setLayout("list")}
              >
                <List size={16} />
              </button>
            </div>
          </div>
          <div className="sr-heading">
            <h2>{selectedName}</h2>
            <span>{shown.length} series</span>
          </div>
          {isM3u ? (
            <p className="ct-empty">This playlist has no series catalogue.</p>
          ) : catalogue.loading && shown.length === 0 ? (
            <div className="ct-loading" role="status">
              <div className="ct-spinner" />
              Loading series...
            </div>
          ) : catalogue.error ? (
            <div className="ct-error" role="alert">
              <p>{catalogue.error}</p>
              <button type="button" className="btn btn--primary" onClick={catalogue.retry}>
                Retry
              </button>
            </div>
          ) : shown.length === 0 ? (
            catalogue.selected === ALL_ID ? (
              <p className="ct-empty">No series found in the playlist.</p>
            ) : (
              <div className="ct-empty">
                <p>No series found in this category</p>
                <button type="button" className="btn btn--primary" onClick={() => catalogue.select(ALL_ID)}>
                  Browse All Series
                </button>
              </div>
            )
          ) : (
            <CardGrid
              key={`${catalogue.selected}:${search}`}
              items={shown}
              keyOf={seriesIdOf}
              layout={layout}
              cardWidth={160}
              rowHeight={layout === "grid" ? 300 : 76}
              testId="series-grid"
              renderCard={(series) => (
                <Card
                  series={series}
                  favorite={favoriteIds.has(seriesIdOf(series))}
                  onOpen={openSeries}
                  onToggleFavorite={toggleFavoriteSeries}
                />
              )}
            />
          )}
        </main>
        {opened && (
          <SeriesDetailsPanel
            state={opened}
            favorite={favoriteIds.has(seriesIdOf(opened.series))}
            onClose={details.close}
            onSeason={details.chooseSeason}
            onPlay={playEpisode}
            onToggleFavorite={() => toggleFavoriteSeries(opened.series)}
          />
        )}
      </div>
    </div>
  );
}
