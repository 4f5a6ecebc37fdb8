// One title in a dashboard row: a 2:3 poster, an optional rating badge, play
// and remove buttons, the title on two lines and its year and kind.
import { Film, Play, Star, X } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";

export interface PosterCardProps {
  title: string;
  poster?: string;
  rating?: string;
  year?: string;
  kind?: string;
  onOpen(): void;
  onPlay?(): void;
  onRemove?(): void;
}

export function PosterCard(props: PosterCardProps) {
  const poster = props.poster && props.poster !== "N/A" ? props.poster : undefined;
  const title = decodeDisplayText(props.title);
  const meta = [props.year, props.kind].filter(Boolean).join(" · ");
  return (
    <li className="poster-card">
      <button type="button" className="poster-card__open" onClick={props.onOpen} aria-label={title}>
        <span className="poster-card__poster">
          {poster ? (
            <ProxiedImage src={poster} alt="" loading="lazy" fallback={<Film size={32} />} />
          ) : (
            <Film size={32} aria-hidden="true" />
          )}
          {props.rating && (
            <span className="poster-card__rating">
              <Star size={11} aria-hidden="true" /> {props.rating}
            </span>
          )}
        </span>
        <span className="poster-card__title">{title}</span>
        {meta && <span className="poster-card__meta">{meta}</span>}
      </button>
      {props.onPlay && (
        <button type="button" className="poster-card__play" title={`Play ${title}`} onClick={props.onPlay}>
          <Play size={22} aria-hidden="true" />
        </button>
      )}
      {props.onRemove && (
        <button
          type="button"
          className="poster-card__remove"
          title="Remove from Continue Watching"
          aria-label="Remove from Continue Watching"
          onClick={props.onRemove}
        >
          <X size={14} aria-hidden="true" />
        </button>
      )}
    </li>
  );
}

export function PosterRow(props: {
  title: string;
  badge?: string;
  link?: { label: string; onClick(): void };
  children: React.ReactNode;
}) {
  return (
    <section className="dash-row" aria-label={props.title}>
      <header className="dash-row__head">
        <h2>{props.title}</h2>
        {props.badge && <span className="dash-row__badge">{props.badge}</span>}
        {props.link && (
          <button type="button" className="dash-row__link" onClick={props.link.onClick}>
            {props.link.label}
          </button>
        )}
      </header>
      <ul className="dash-row__cards">{props.children}</ul>
    </section>
  );
}
