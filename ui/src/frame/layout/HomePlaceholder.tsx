import { useNavigate } from "react-router-dom";
import { CalendarClock, Clapperboard, Film, Heart, History, LayoutGrid, Plus, Tv } from "lucide-react";
import { useAppStore } from "../../state/app-store";
import { HeaderBar } from "../header/HeaderBar";
import { groupThousands } from "../header/header-format";
import { ROUTES } from "../navigation/routes";

const TILES = [
  { path: ROUTES.liveTv, label: "Live TV", hint: "Channels on air now", icon: Tv },
  { path: ROUTES.movies, label: "Movies", hint: "Films on demand", icon: Film },
  { path: ROUTES.series, label: "Series", hint: "Seasons and episodes", icon: Clapperboard },
  { path: ROUTES.epg, label: "TV Guide", hint: "The programme grid", icon: CalendarClock },
  { path: ROUTES.favorites, label: "Favorites", hint: "What you saved", icon: Heart },
  { path: ROUTES.history, label: "History", hint: "Pick up where you left off", icon: History },
  { path: ROUTES.multiview, label: "Multi-View", hint: "Four channels at once", icon: LayoutGrid },
];

/** The home page until the dashboard is built: a greeting and the ways in, or the way to add a source. */
export function HomePlaceholder() {
  const navigate = useNavigate();
  const active = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);

  if (!active) {
    return (
      <div className="page">
        <HeaderBar />
        <main className="home" data-testid="home">
          <section className="home__hero home__empty">
            <p className="home__eyebrow">KestroIPT</p>
            <h1>No Playlist Configured</h1>
            <p className="home__lead">Add an IPTV playlist to start watching Live TV, Movies, and Series.</p>
            <button type="button" className="btn btn--primary home__cta" onClick={() => navigate(ROUTES.settings)}>
              <Plus size={16} /> Add Playlist
            </button>
          </section>
        </main>
      </div>
    );
  }

  return (
    <div className="page">
      <HeaderBar />
      <main className="home" data-testid="home">
        <section className="home__hero">
          <p className="home__eyebrow">KestroIPT</p>
          <h1>Welcome back</h1>
          <p className="home__lead">
            Watching from {active.name}
            {typeof active.channelCount === "number" ? ` · ${groupThousands(active.channelCount)} channels` : ""}
          </p>
        </section>
        <nav className="home__tiles" aria-label="Views">
          {TILES.map(({ path, label, hint, icon: Icon }) => (
            <button key={path} type="button" className="home-tile" onClick={() => navigate(path)}>
              <span className="home-tile__icon">
                <Icon size={22} />
              </span>
              <span className="home-tile__label">{label}</span>
              <span className="home-tile__hint">{hint}</span>
            </button>
          ))}
        </nav>
      </main>
    </div>
  );
}
