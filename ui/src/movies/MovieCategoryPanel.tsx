import { ArrowLeft } from "lucide-react";
import { ALL_ID, FAVORITES_ID } from "./catalogue-rules";
import type { MovieCategory } from "./use-movie-catalogue";

export interface MovieCategoryPanelProps {
  width: number;
  sourceName: string;
  categories: MovieCategory[];
  selected: string;
  favoriteCount: number;
  onSelect(id: string): void;
  onHome(): void;
  onResizeStart(): void;
}

export function MovieCategoryPanel(props: MovieCategoryPanelProps) {
  const item = (id: string, label: string, count?: number) => (
    <li key={id}>
      <button
        type="button"
        className={`mv-category${props.selected === id ? " mv-category--active" : ""}`}
        aria-current={props.selected === id ? "true" : undefined}
        onClick={() => props.onSelect(id)}
      >
        <span className="mv-category__name">{label}</span>
        {count !== undefined && <span className="mv-category__count">{count}</span>}
      </button>
    </li>
  );
  return (
    <aside className="mv-categories" style={{ width: props.width }} aria-label="Categories">
      <button type="button" className="mv-back" onClick={props.onHome}>
        <ArrowLeft size={16} /> Back to Home
      </button>
      <div className="mv-source">{props.sourceName}</div>
      <h2 className="mv-categories__title">Genres ({props.categories.length})</h2>
      <ul className="mv-category-list">
        {item(FAVORITES_ID, "⭐ Favorites", props.favoriteCount > 0 ? props.favoriteCount : undefined)}
        {item(ALL_ID, "All Movies")}
        {props.categories.map((c) => item(c.id, c.name))}
      </ul>
      <div className="mv-resizer" onPointerDown={props.onResizeStart} role="separator" aria-orientation="vertical" />
    </aside>
  );
}
