// The Movies view: categories, search, sorts and the poster grid, the
// details panel, and the movie playing in mpv or in the window. The hooks
// beside it load, play and act on intents; this view puts them together.
import { useCallback } from "react";
import { Film } from "lucide-react";
import { CatalogueFrame, CatalogueStatus, NoPlaylist, PlayerPage } from "../catalogue/CatalogueFrame";
import { MOVIES, movieIdOf, toggleFavorite } from "../catalogue/catalogue-kinds";
import { useCatalogueView } from "../catalogue/use-catalogue";
import { useTheater } from "../catalogue/use-theater";
import { useAppStore } from "../state/app-store";
import type { MovieRecord } from "../state/types";
import { MovieDetailsPanel } from "./MovieDetailsPanel";
import { MovieGrid } from "./MovieGrid";
import { InternalPlayer, NativeOverlay } from "./MoviePlayers";
import { useMovieDetails } from "./use-movie-details";
import { useMovieIntents } from "./use-movie-intents";
import { useMoviePlayback } from "./use-movie-playback";
import "./movies.css";

const toggleMovieFavorite = (movie: MovieRecord) => toggleFavorite(MOVIES, movie);

export function MoviesView() {
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const catalogue = useCatalogueView(MOVIES, playlist);
  const { search, setSearch, sort, favoriteIds, shown } = catalogue;
  const details = useMovieDetails(playlist);
  const playback = useMoviePlayback();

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
    movies: catalogue.items,
    openId: details.details ? movieIdOf(details.details.movie) : null,
    playingId: playback.playingId,
    setSearch,
    select: catalogue.select,
    open: openMovie,
    play: playMovie,
  });

  const { native, internal, stop, closeInternal } = playback;
  const stopExternal = useCallback(() => void stop(), [stop]);
  const theater = useTheater({
    tag: MOVIES.tag,
    externalPlaying: !!native,
    internalPlaying: !!internal,
    stop: stopExternal,
    closeInternal,
  });

  if (!playlist) return <NoPlaylist icon={<Film size={40} />} text="Add a playlist in Settings to browse Movies" />;

  if (native) return <NativeOverlay movie={native.item} url={native.url} onStop={stopExternal} />;

  if (internal) {
    return (
      <PlayerPage theater={theater.theater}>
        <InternalPlayer
          key={playback.attempt}
          playback={internal}
          theater={theater.theater}
          onToggleTheater={theater.toggle}
          onError={playback.internalFailed}
          onTryExternal={() => playMovie(internal.item)}
          onClose={theater.close}
        />
      </PlayerPage>
    );
  }

  return (
    <CatalogueFrame
      label="Movies"
      testId="movies"
      allLabel="All Movies"
      searchNoun="movies"
      widthKey="moviesSidebarWidth"
      playlist={playlist}
      categories={catalogue.categories}
      selected={catalogue.selected}
      onSelect={catalogue.select}
      favoriteCount={favoriteIds.size}
      search={search}
      onSearch={setSearch}
      sort={sort}
      onRefresh={catalogue.refresh}
      overlay={
        details.details && (
          <MovieDetailsPanel
            state={details.details}
            onClose={details.close}
            onPlay={() => details.details && playMovie(details.details.movie)}
          />
        )
      }
    >
      <CatalogueStatus
        noun="movie"
        playlist={playlist}
        error={catalogue.error}
        onRetry={catalogue.retry}
        loading={catalogue.loading}
        loadingText="Loading movies..."
        count={shown.length}
        empty={<p className="ct-empty">No movies found in this category.</p>}
      >
        <MovieGrid
          listKey={`${catalogue.selected}:${search}`}
          movies={shown}
          sourceColor={playlist.color}
          favoriteIds={favoriteIds}
          onOpen={openMovie}
          onPlay={playMovie}
          onToggleFavorite={toggleMovieFavorite}
        />
      </CatalogueStatus>
    </CatalogueFrame>
  );
}
