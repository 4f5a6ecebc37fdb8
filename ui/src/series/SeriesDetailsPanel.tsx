// A series' details beside the catalogue: cover, name, release date, rating,
// genres, "Watch Now", the favourite toggle, the description, and the
// episodes of the chosen season.
import { Heart, Play } from "lucide-react";
import { useEscapeLayer } from "../components/dialog/escape-layers";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import { episodeTitle, firstEpisode, seasonKeys, seasonLabel, type Episode } from "./episode-rules";
import { detailsRating, genresOf } from "./series-rules";
import type { SeriesDetails } from "./use-series-details";

export interface SeriesDetailsPanelProps {
  state: SeriesDetails;
  favorite: boolean;
  onClose(): void;
  onSeason(season: string): void;
  onPlay(season: string, episode: Episode): void;
  onToggleFavorite(): void;
}

export function SeriesDetailsPanel(props: SeriesDetailsPanelProps) {
  useEscapeLayer(props.onClose);
  const { series, loading, seasons, season } = props.state;
  const name = decodeDisplayText(series.name);
  const rating = detailsRating(series.rating);
  const first = firstEpisode(seasons);
  const keys = seasonKeys(seasons);
  const episodes = season ? (seasons[season] ?? []) : [];
  return (
    <aside className="sr-details" aria-label={name} data-testid="series-details">
      <button type="button" className="sr-details__close" onClick={props.onClose} aria-label="Close">
        ✕
      </button>
      <div className="sr-details__cover">
        <ProxiedImage
          src={(series.cover ?? series.poster) as string | undefined}
          alt=""
          fallback={<span className="sr-fallback">📺</span>}
        />
      </div>
      <h2 className="sr-details__name">{name}</h2>
      <div className="sr-details__facts">
        {series.release_date ? <span>{String(series.release_date)}</span> : null}
        {rating && <span className="sr-badge">⭐ {rating}</span>}
      </div>
      <div className="sr-details__genres">
        {genresOf(series.genre).map((g) => (
          <span key={g} className="sr-genre">
            {g}
          </span>
        ))}
      </div>
      <div className="sr-details__actions">
        <button
          type="button"
          className="btn btn--primary"
          disabled={loading || !first}
          onClick={() => first && props.onPlay(first.season, first.episode)}
        >
          <Play size={16} /> Watch Now
        </button>
        <button
          type="button"
          className="btn btn--ghost"
          aria-label={props.favorite ? "Remove from Favorites" : "Add to Favorites"}
          onClick={props.onToggleFavorite}
        >
          <Heart size={16} fill={props.favorite ? "currentColor" : "none"} />
        </button>
      </div>
      {series.plot ? (
        <>
          <h3>Description</h3>
          <p className="sr-details__plot">{String(series.plot)}</p>
        </>
      ) : null}
      {loading ? (
        <div className="ct-spinner" role="status" aria-label="Loading episodes" />
      ) : keys.length > 0 ? (
        <>
          <h3>Seasons &amp; Episodes</h3>
          <select
            className="ct-sort sr-details__season"
            aria-label="Season"
            value={season ?? ""}
            onChange={(e) => props.onSeason(e.currentTarget.value)}
          >
            {keys.map((key) => (
              <option key={key} value={key}>
                {seasonLabel(key, seasons[key].length)}
              </option>
            ))}
          </select>
          <ul className="sr-episodes" aria-label="Episodes">
            {episodes.map((episode) => (
              <li key={String(episode.id)}>
                <button type="button" className="sr-episode" onClick={() => season && props.onPlay(season, episode)}>
                  <span className="sr-episode__title">{episodeTitle(episode)}</span>
                  <span className="sr-episode__num">Episode {String(episode.episode_num ?? "")}</span>
                </button>
              </li>
            ))}
          </ul>
        </>
      ) : null}
    </aside>
  );
}
