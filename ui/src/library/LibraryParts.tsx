// Pieces both library views share: the header with its kind filter, a
// card's image with its icon fallback, and the empty state.
import type { ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { ArrowLeft, Clapperboard, Film, Tv } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { ROUTES } from "../frame/navigation/routes";
import type { ContentKind } from "../state/types";
import { KIND_FILTERS, type KindFilter } from "./library-rules";
import { useRadioGroup } from "../components/radio/use-radio-group";

interface LibraryHeaderProps {
  title: string;
  icon: ReactNode;
  filter: KindFilter;
  onFilter(filter: KindFilter): void;
  children?: ReactNode;
}

export function LibraryHeader({ title, icon, filter, onFilter, children }: LibraryHeaderProps) {
  const navigate = useNavigate();
  const kinds = useRadioGroup(
    KIND_FILTERS.findIndex((option) => option.id === filter),
    (index) => onFilter(KIND_FILTERS[index].id),
  );
  return (
    <header className="lib-header">
      <button type="button" className="btn btn--ghost btn--small" onClick={() => navigate(ROUTES.home)}>
        <ArrowLeft size={16} /> Back
      </button>
      <h1 className="lib-header__title">
        {icon}
        {title}
      </h1>
      <div className="lib-header__actions">{children}</div>
      <div
        className="segmented segmented--compact lib-filter"
        role="radiogroup"
        aria-label="Show"
        onKeyDown={kinds.onKeyDown}
      >
        {KIND_FILTERS.map((option, index) => (
          <button
            key={option.id}
            type="button"
            role="radio"
            aria-checked={filter === option.id}
            tabIndex={kinds.tabIndexOf(index)}
            className="segmented__option"
            onClick={() => onFilter(option.id)}
          >
            {option.label}
          </button>
        ))}
      </div>
    </header>
  );
}

const ICONS: Record<ContentKind, ReactNode> = {
  channel: <Tv size={28} />,
  movie: <Film size={28} />,
  series: <Clapperboard size={28} />,
};

/** Channel logos are landscape and shown whole; movie and series posters fill a portrait frame. */
export function CardImage({ kind, src, name }: { kind: ContentKind; src: string | undefined; name: string }) {
  return (
    <div className={`lib-card__image lib-card__image--${kind}`}>
      <ProxiedImage
        src={src}
        alt={name}
        loading="lazy"
        fallback={<span className="lib-card__icon">{ICONS[kind]}</span>}
      />
    </div>
  );
}

export function EmptyLibrary({ icon, title, text }: { icon: ReactNode; title: string; text: string }) {
  return (
    <div className="lib-empty">
      <span className="lib-empty__icon">{icon}</span>
      <h2>{title}</h2>
      <p>{text}</p>
    </div>
  );
}
