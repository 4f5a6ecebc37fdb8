// The Movies view: categories, search, sorts and the poster grid, the
// details panel, and the movie playing in mpv or in the window. The hooks
// beside it load, play and act on intents; this view puts them together.
import { useCallback, useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router-dom";
import { ArrowDownWideNarrow, ArrowUpNarrowWide, Film, RefreshCw, Search } from "lucide-react";
import { isInShell } from "../bridge";
import { CategoryPanel } from "../components/catalogue/CategoryPanel";
import { useResizableWidth } from "../components/resize/use-resizable-width";
import { HeaderBar } from "../frame/header/HeaderBar";
import { ROUTES } from "../frame/navigation/routes";
import { appWindow } from "../shell";
import { appStore, useAppStore } from "../state/app-store";
import type { MovieRecord } from "../state/types";
import {
  movieFavoriteIds,
  movieIdOf,
  readSortBy,
  readSortOrder,
  shownMovies,
  SORT_LABELS,
  storeSort,
  type SortBy,
} from "./catalogue-rules";
import type { SortOrder } from "../components/catalogue/catalogue-rules";
import { MovieDetailsPanel } from "./MovieDetailsPanel";
import { MovieGrid } from "./MovieGrid";
import { InternalPlayer, NativeOverlay } from "./MoviePlayers";
import { useMovieCatalogue } from "./use-movie-catalogue";
import { useMovieDetails } from "./use-movie-details";
import { useMovieIntents } from "./use-movie-intents";
import { useMoviePlayback } from "./use-movie-playback";
import "../components/catalogue/catalogue.css";
import "./movies.css";

const storage = () => window.localStorage;

export function toggleFavoriteMovie(movie: MovieRecord): void {
  const store = appStore.getState();
  const id = movie.stream_id;
  if (store.isFavorite("movie", id)) {
    const favorite = store.favorites.find((f) => f.type === "movie" && String(f.itemId) === String(id));
    if (favorite) store.removeFavorite(favorite.id);
  } else {
    store.addFavorite({
      type: "movie",
      itemId: id,
      name: String(movie.name ?? ""),
      logo: (movie.stream_icon as string | undefined) ?? "",
    });
  }
}

async function setFullscreen(on: boolean): Promise<void> {
  if (!isInShell()) return;
  await appWindow.setFullscreen(on).catch((error) => console.error("[Movies] Fullscreen error:", String(error)));
}

export function MoviesView() {
  const navigate = useNavigate();
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const favorites = useAppStore((s) => s.favorites);
  const catalogue = useMovieCatalogue(playlist);
  const details = useMovieDetails(playlist);
  const playback = useMoviePlayback();
  const panel = useResizableWidth("moviesSidebarWidth", 240, 180, 400);
  const [search, setSearch] = useState("");
  const [sortBy, setSortBy] = useState<SortBy>(() => readSortBy(storage()));
  const [order, setOrder] = useState<SortOrder>(() => readSortOrder(storage()));
  const [theater, setTheater] = useState(false);

  const favoriteIds = useMemo(() => movieFavoriteIds(favorites), [favorites]);
  const shown = useMemo(
    () =>
      shownMovies({
        movies: catalogue.movies,
        category: catalogue.selected,
        search,
        sortBy,
        order,
        favoriteIds,
        rules: catalogue.rules,
      }),
    [catalogue.movies, catalogue.selected, search, sortBy, order, favoriteIds, catalogue.rules],
  );

  const changeSort = (nextSort: SortBy, nextOrder: SortOrder) => {
    setSortBy(nextSort);
    setOrder(nextOrder);
    storeSort(storage(), nextSort, nextOrder);
  };

  const { play } = playback;
  const { open, close } = details;
  const playMovie = useCallback(
    (movie: MovieRecord, resumeProgress?: number) => {
      close();
      void play(movie, resumeProgress);
    },
    [play, close],
  );
  const openMovie = useCallback((movie: MovieRecord) => void open(movie), [open]);

  useMovieIntents({
    playlist,
    movies: catalogue.movies,
    openId: details.details ? movieIdOf(details.details.movie) : null,
    playingId: playback.playingId,
    setSearch,
    select: catalogue.select,
    open: openMovie,
    play: playMovie,
  });

  const { nativeMovie, internal, stop, closeInternal } = playback;
  // Escape stops the external player; in the window it leaves theater mode first.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (nativeMovie) void stop();
      else if (theater) {
        setTheater(false);
        void setFullscreen(false);
      } else if (internal) closeInternal();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [nativeMovie, internal, theater, stop, closeInternal]);

  if (!playlist) {
    return (
      <div className="page">
        <HeaderBar />
        <div className="ct-none">
          <Film size={40} />
          <h2>No Playlist Configured</h2>
          <p>Add a playlist in Settings to browse Movies</p>
          <button type="button" className="btn btn--primary" onClick={() => navigate(ROUTES.settings)}>
            Go to Settings
          </button>
        </div>
      </div>
    );
  }

  if (nativeMovie) return <NativeOverlay movie={nativeMovie.movie} url={nativeMovie.url} onStop={() => void stop()} />;

  if (internal) {
    return (
      <div className={`page ct-view${theater ? " ct-view--theater" : ""}`}>
        {!theater && <HeaderBar />}
        <InternalPlayer
          key={playback.attempt}
          playback={internal}
          theater={theater}
          onToggleTheater={() => {
            void setFullscreen(!theater);
            setTheater(!theater);
          }}
          onError={playback.internalFailed}
          onTryExternal={() => playMovie(internal.movie)}
          onClose={() => {
            if (theater) void setFullscreen(false);
            setTheater(false);
            closeInternal();
          }}
        />
      </div>
    );
  }

  const isM3u = playlist.type !== "xtream";
  const favoriteCount = favoriteIds.size;
  return (
    <div className="page ct-view" data-testid="movies">
      <HeaderBar />
      <div className="ct-body">
        <CategoryPanel
          allLabel="All Movies"
          width={panel.width}
          sourceName={playlist.name}
          categories={catalogue.categories}
          selected={catalogue.selected}
          favoriteCount={favoriteCount}
          onSelect={catalogue.select}
          onHome={() => navigate(ROUTES.home)}
          resize={panel.edge((x) => x)}
        />
        <main className="ct-main" aria-label="Movies">
          <div className="ct-toolbar">
            <label className="ct-search">
              <Search size={14} />
              <input
                value={search}
                placeholder="Search movies..."
                aria-label="Search movies"
                onChange={(e) => setSearch(e.currentTarget.value)}
              />
            </label>
            <select
              className="ct-sort"
              aria-label="Sort by"
              value={sortBy}
              onChange={(e) => changeSort(e.currentTarget.value as SortBy, order)}
            >
              {(Object.keys(SORT_LABELS) as SortBy[]).map((key) => (
                <option key={key} value={key}>
                  {SORT_LABELS[key]}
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
          </div>
          {isM3u ? (
            <p className="ct-empty">This playlist has no movie catalogue.</p>
          ) : catalogue.error ? (
            <div className="ct-error" role="alert">
              <p>{catalogue.error}</p>
              <button type="button" className="btn btn--primary" onClick={catalogue.retry}>
                Retry
              </button>
            </div>
          ) : catalogue.loading && shown.length === 0 ? (
            <div className="ct-loading" role="status">
              <div className="ct-spinner" />
              Loading movies...
            </div>
          ) : shown.length === 0 ? (
            <p className="ct-empty">No movies found in this category.</p>
          ) : (
            <MovieGrid
              key={`${catalogue.selected}:${search}`}
              movies={shown}
              sourceColor={playlist.color}
              isFavorite={(m) => favoriteIds.has(movieIdOf(m))}
              onOpen={openMovie}
              onPlay={(m) => playMovie(m)}
              onToggleFavorite={toggleFavoriteMovie}
            />
          )}
        </main>
      </div>
      {details.details && (
        <MovieDetailsPanel
          state={details.details}
          onClose={details.close}
          onPlay={() => details.details && playMovie(details.details.movie)}
        />
      )}
    </div>
  );
}
