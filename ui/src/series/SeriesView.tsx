// The Series view: categories, search, sorts and the series as a grid or a
// list, the details panel beside them with seasons and episodes, and the
// episode playing in mpv or in the window. The hooks beside it load, play
// and act on intents; this view puts them together.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { LayoutGrid, List, Tv } from "lucide-react";
import { CardGrid } from "../catalogue/CardGrid";
import { CatalogueFrame, CatalogueStatus, NoPlaylist, PlayerPage } from "../catalogue/CatalogueFrame";
import { isXtream, SERIES, seriesIdOf, toggleFavorite } from "../catalogue/catalogue-kinds";
import { ALL_ID, FAVORITES_ID } from "../catalogue/catalogue-rules";
import { useCatalogueView } from "../catalogue/use-catalogue";
import { useTheater } from "../catalogue/use-theater";
import { useAppStore } from "../state/app-store";
import type { SeriesRecord } from "../state/types";
import type { Episode } from "./episode-rules";
import { SeriesGridCard, SeriesListCard } from "./SeriesCards";
import { SeriesDetailsPanel } from "./SeriesDetailsPanel";
import { EpisodeOverlay, EpisodePlayer } from "./SeriesPlayers";
import { useSeriesDetails } from "./use-series-details";
import { useSeriesIntents } from "./use-series-intents";
import { useSeriesPlayback } from "./use-series-playback";
import "./series.css";

const toggleFavoriteSeries = (series: SeriesRecord) => toggleFavorite(SERIES, series);

export function SeriesView() {
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const isNativePlaying = useAppStore((s) => s.isNativePlaying);
  const catalogue = useCatalogueView(SERIES, playlist);
  const { search, setSearch, sort, favoriteIds, shown } = catalogue;
  const details = useSeriesDetails(isXtream(playlist));
  const playback = useSeriesPlayback();
  const [layout, setLayout] = useState<"grid" | "list">("grid");

  const { open } = details;
  const openSeries = useCallback((series: SeriesRecord) => void open(series), [open]);
  const { play } = playback;

  useSeriesIntents({
    playlist,
    series: catalogue.items,
    details: details.details,
    setSearch,
    select: catalogue.select,
    open: openSeries,
    play,
  });

  const { native, internal, stop, closeInternal } = playback;
  const stopExternal = useCallback(() => void stop(), [stop]);
  const theater = useTheater({
    tag: SERIES.tag,
    externalPlaying: !!native,
    internalPlaying: !!internal,
    stop: stopExternal,
    closeInternal,
  });

  // Nothing plays: a video left from the window's player must not play on unseen.
  const idle = !native && !internal && !isNativePlaying;
  useEffect(() => {
    if (idle) document.querySelectorAll("video").forEach((video) => video.pause());
  }, [idle]);

  if (!playlist) return <NoPlaylist icon={<Tv size={40} />} text="Add a playlist in Settings to browse Series" />;

  if (native)
    return (
      <EpisodeOverlay playing={native} onStop={stopExternal} onPrevious={playback.previous} onNext={playback.next} />
    );

  if (internal) {
    return (
      <PlayerPage theater={theater.theater}>
        <EpisodePlayer
          key={playback.attempt}
          playback={internal}
          theater={theater.theater}
          onToggleTheater={theater.toggle}
          onError={playback.internalFailed}
          onEnded={playback.internalEnded}
          onNext={playback.next}
          onPrevious={playback.previous}
          onTryExternal={() => void play(internal.item)}
          onClose={theater.close}
        />
      </PlayerPage>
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
  const Card = layout === "grid" ? SeriesGridCard : SeriesListCard;
  const layoutButton = (mode: "grid" | "list", label: string, icon: ReactNode) => (
    <button
      type="button"
      className={`btn btn--ghost${layout === mode ? " sr-layout--on" : ""}`}
      aria-label={label}
      aria-pressed={layout === mode}
      onClick={() => setLayout(mode)}
    >
      {icon}
    </button>
  );
  return (
    <CatalogueFrame
      label="Series"
      testId="series"
      allLabel="All Series"
      searchNoun="series"
      widthKey="seriesSidebarWidth"
      playlist={playlist}
      categories={catalogue.categories}
      categoriesEmptyText={catalogue.loading ? undefined : "No categories found"}
      selected={catalogue.selected}
      onSelect={catalogue.select}
      favoriteCount={favoriteIds.size}
      search={search}
      onSearch={setSearch}
      sort={sort}
      onRefresh={catalogue.refresh}
      tools={
        <div className="sr-layout" role="group" aria-label="Layout">
          {layoutButton("grid", "Grid", <LayoutGrid size={16} />)}
          {layoutButton("list", "List", <List size={16} />)}
        </div>
      }
      heading={
        <div className="sr-heading">
          <h2>{selectedName}</h2>
          <span>{shown.length} series</span>
        </div>
      }
      aside={
        opened && (
          <SeriesDetailsPanel
            state={opened}
            favorite={favoriteIds.has(seriesIdOf(opened.series))}
            onClose={details.close}
            onSeason={details.chooseSeason}
            onPlay={playEpisode}
            onToggleFavorite={() => toggleFavoriteSeries(opened.series)}
          />
        )
      }
    >
      <CatalogueStatus
        noun="series"
        playlist={playlist}
        error={catalogue.error}
        onRetry={catalogue.retry}
        loading={catalogue.loading}
        loadingText="Loading series..."
        count={shown.length}
        empty={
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
        }
      >
        <CardGrid
          listKey={`${catalogue.selected}:${search}`}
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
      </CatalogueStatus>
    </CatalogueFrame>
  );
}
