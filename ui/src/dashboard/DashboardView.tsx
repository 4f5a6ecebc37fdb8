// The home page: tiles into the views, the active source's figures, and rows
// of titles (continue watching, recently added, trending this week), each
// leading into the Movies or Series view through a navigation intent.
import { useEffect, useMemo } from "react";
import { useNavigate } from "react-router-dom";
import { CalendarClock, Clapperboard, Film, Heart, History, LayoutGrid, LifeBuoy, Plus, Tv } from "lucide-react";
import { SUPPORT_ADDRESS } from "../config/build-settings";
import { HeaderBar } from "../frame/header/HeaderBar";
import { PRODUCT_NAME } from "../frame/header/header-format";
import type { NavigationIntent } from "../frame/navigation/navigation-intent";
import { useOpenEntry } from "../frame/navigation/open-entry";
import { ROUTES } from "../frame/navigation/routes";
import { openAddress } from "../shell";
import { useAppStore } from "../state/app-store";
import type { HistoryEntry, MovieRecord, SeriesRecord } from "../state/types";
import { useMayOpen } from "../state/use-may-open";
import {
  connectionUse,
  connectionsText,
  continueWatching,
  daysLeftText,
  expiryText,
  favoritesTileText,
  historyTileText,
  liveTileText,
  maxQualityText,
  movieId,
  moviesTileText,
  ratingOutOfTen,
  recentlyAdded,
  seriesPoster,
  seriesTileText,
  trendingRating,
  trendingTarget,
  trendingTitle,
  yearOf,
} from "./dashboard-rules";
import { PosterCard, PosterRow } from "./PosterCard";
import { tmdb, useSourceCatalogue, useTrending } from "./use-dashboard-data";
import "./dashboard.css";

function EmptyDashboard() {
  const navigate = useNavigate();
  return (
    <main className="dashboard dashboard--empty" data-testid="home">
      <Tv size={48} aria-hidden="true" />
      <p className="dashboard__brand">{PRODUCT_NAME}</p>
      <h1>No Playlist Configured</h1>
      <p>Add an IPTV playlist to start watching Live TV, Movies, and Series.</p>
      <button type="button" className="btn btn--primary" onClick={() => navigate(ROUTES.settings)}>
        <Plus size={16} /> Add Playlist
      </button>
    </main>
  );
}

export function DashboardView() {
  const navigate = useNavigate();
  const openEntry = useOpenEntry();
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const history = useAppStore((s) => s.recentlyWatched);
  const favoriteCount = useAppStore((s) => s.favorites.length);
  const movies = useAppStore((s) => s.movies);
  const series = useAppStore((s) => s.series);
  const cleanupUnknownEntries = useAppStore((s) => s.cleanupUnknownEntries);
  const removeFromHistory = useAppStore((s) => s.removeFromHistory);
  const playlistId = playlist?.id ?? null;

  useEffect(() => cleanupUnknownEntries(), [cleanupUnknownEntries]);
  useSourceCatalogue(playlistId);
  const trending = useTrending(playlistId, movies.length, series.length);

  // While the parental lock is on, titles of locked categories stay out of every row.
  const mayOpen = useMayOpen();
  // The clock is read again only when the catalogue changes, not on every render.
  const { now, newMovies, newSeries } = useMemo(() => {
    const at = Date.now();
    const allowed = (type: "movie" | "series") => (item: MovieRecord | SeriesRecord) =>
      mayOpen({ type, category_id: item.category_id });
    return {
      now: at,
      newMovies: recentlyAdded(movies.filter(allowed("movie")), at),
      newSeries: recentlyAdded(series.filter(allowed("series")), at),
    };
  }, [movies, series, mayOpen]);
  const resumable = useMemo(() => continueWatching(history.filter(mayOpen)), [history, mayOpen]);

  if (!playlist)
    return (
      <div className="page">
        <HeaderBar />
        <EmptyDashboard />
      </div>
    );

  const go = (route: string, intent?: NavigationIntent) => navigate(route, intent ? { state: intent } : undefined);
  const watchedChannel = history.some((e) => e.type === "channel");
  const use = connectionUse(playlist);
  const expires = expiryText(playlist.expiry);

  const bigTiles = [
    { route: ROUTES.liveTv, label: "Live TV", detail: liveTileText(playlist), icon: Tv, mark: watchedChannel },
    { route: ROUTES.movies, label: "Movies", detail: moviesTileText(playlist), icon: Film, mark: false },
    { route: ROUTES.series, label: "Series", detail: seriesTileText(playlist), icon: Clapperboard, mark: false },
  ];
  const smallTiles = [
    { route: ROUTES.epg, label: "TV Guide", detail: "EPG Schedule", icon: CalendarClock },
    { route: ROUTES.history, label: "History", detail: historyTileText(history.length), icon: History },
    { route: ROUTES.multiview, label: "Multi View", detail: "Watch 4 streams", icon: LayoutGrid },
    { route: ROUTES.favorites, label: "Favorites", detail: favoritesTileText(favoriteCount), icon: Heart },
  ];
  const figures = [
    ["Max Quality", maxQualityText(playlist)],
    ["Connections", connectionsText(playlist)],
    ["Days Left", daysLeftText(playlist.expiry, now)],
    ["Uptime", "99.9%"],
  ];

  const resumeCard = (entry: HistoryEntry) => (
    <PosterCard
      key={entry.id}
      title={entry.name ?? ""}
      poster={entry.type === "series" ? seriesPoster(entry, series) : entry.logo}
      kind={entry.type}
      onOpen={() => openEntry(entry, "details")}
      onPlay={() => openEntry(entry, "play")}
      onRemove={() => removeFromHistory(entry.id)}
    />
  );

  return (
    <div className="page">
      <HeaderBar />
      <main className="dashboard" data-testid="home">
        <h1 className="visually-hidden">Home</h1>
        <nav className="dash-tiles dash-tiles--big" aria-label="Views">
          {bigTiles.map(({ route, label, detail, icon: Icon, mark }) => (
            <button key={route} type="button" className="dash-tile dash-tile--big" onClick={() => go(route)}>
              <span className="dash-tile__icon">
                <Icon size={26} aria-hidden="true" />
              </span>
              <span className="dash-tile__label">{label}</span>
              <span className="dash-tile__detail">{detail}</span>
              {mark && <span className="dash-tile__mark">Continue Watching</span>}
            </button>
          ))}
        </nav>
        <nav className="dash-tiles dash-tiles--small" aria-label="More">
          {smallTiles.map(({ route, label, detail, icon: Icon }) => (
            <button key={route} type="button" className="dash-tile dash-tile--small" onClick={() => go(route)}>
              <Icon size={20} aria-hidden="true" />
              <span className="dash-tile__label">{label}</span>
              <span className="dash-tile__detail">{detail}</span>
            </button>
          ))}
        </nav>
        <dl className="dash-figures" data-testid="dashboard-figures">
          {figures.map(([label, value]) => (
            <div key={label} className="dash-figure">
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>

        {resumable.length > 0 && (
          <PosterRow title="Continue Watching" link={{ label: "View All →", onClick: () => go(ROUTES.history) }}>
            {resumable.map(resumeCard)}
          </PosterRow>
        )}
        {newMovies.length > 0 && (
          <PosterRow
            title="Recently Added Movies"
            badge={`${newMovies.length} new`}
            link={{ label: "Browse All →", onClick: () => go(ROUTES.movies) }}
          >
            {newMovies.map((m) => (
              <PosterCard
                key={String(movieId(m))}
                title={m.name}
                poster={String(m.stream_icon ?? m.poster ?? "") || undefined}
                rating={ratingOutOfTen(m)}
                year={yearOf(m.year ?? m.release_date ?? m.releasedate)}
                kind="movie"
                onOpen={() => go(ROUTES.movies, { openMovieId: movieId(m) })}
                onPlay={() => go(ROUTES.movies, { playMovieId: movieId(m) })}
              />
            ))}
          </PosterRow>
        )}
        {newSeries.length > 0 && (
          <PosterRow
            title="Recently Added TV Shows"
            badge={`${newSeries.length} new`}
            link={{ label: "Browse All →", onClick: () => go(ROUTES.series) }}
          >
            {newSeries.map((s) => (
              <PosterCard
                key={String(s.series_id ?? s.id)}
                title={s.name}
                poster={String(s.cover ?? s.poster ?? "") || undefined}
                rating={ratingOutOfTen(s)}
                year={yearOf(s.release_date)}
                kind="series"
                onOpen={() => go(ROUTES.series, { openSeriesId: s.series_id ?? s.id })}
              />
            ))}
          </PosterRow>
        )}
        {(
          [
            ["Trending Movies This Week", trending.movies],
            ["Trending Shows This Week", trending.shows],
          ] as const
        ).map(
          ([title, list]) =>
            list.length > 0 && (
              <PosterRow key={title} title={title}>
                {list.map((entry, index) => (
                  <PosterCard
                    key={`${entry.id ?? index}`}
                    title={trendingTitle(entry)}
                    poster={tmdb.posterAddress(entry)}
                    rating={trendingRating(entry)}
                    year={yearOf(entry.release_date ?? entry.first_air_date)}
                    kind={entry.media_type}
                    onOpen={() => {
                      const target = trendingTarget(entry);
                      go(target.route, target.intent);
                    }}
                  />
                ))}
              </PosterRow>
            ),
        )}

        <footer className="dash-footer">
          <span>
            Playlist: <strong>{playlist.name}</strong>
          </span>
          {expires && (
            <span>
              Expires: <strong>{expires}</strong>
            </span>
          )}
          <span className="dash-footer__connections" data-testid="dashboard-connections">
            {use ? (
              <>
                <strong className={use.warning ? "dash-footer__warning" : undefined}>{use.active}</strong> / {use.max}
              </>
            ) : (
              "∞"
            )}
          </span>
          {SUPPORT_ADDRESS && (
            <button
              type="button"
              className="btn btn--ghost dash-footer__support"
              title="Join our Discord"
              onClick={() => void openAddress(SUPPORT_ADDRESS)}
            >
              <LifeBuoy size={14} aria-hidden="true" /> Support
            </button>
          )}
        </footer>
      </main>
    </div>
  );
}
