// The category column of a catalogue view: home, the source, the favourites
// and "all" entries, the categories, and a right edge that resizes it.
import { ArrowLeft } from "lucide-react";
import { ResizeHandle } from "../components/resize/ResizeHandle";
import type { ColumnResize } from "../components/resize/use-resizable-width";
import { ALL_ID, FAVORITES_ID, type CatalogueCategory } from "./catalogue-rules";

export interface CategoryPanelProps {
  width: number;
  sourceName: string;
  categories: CatalogueCategory[];
  selected: string;
  favoriteCount: number;
  /** "All Movies", "All Series". */
  allLabel: string;
  /** Shown in place of the categories when there are none. */
  emptyText?: string;
  onSelect(id: string): void;
  onHome(): void;
  resize: ColumnResize;
}

export function CategoryPanel(props: CategoryPanelProps) {
  const item = (id: string, label: string, count?: number) => (
    <li key={id}>
      <button
        type="button"
        className={`ct-category${props.selected === id ? " ct-category--active" : ""}`}
        aria-current={props.selected === id ? "true" : undefined}
        onClick={() => props.onSelect(id)}
      >
        <span className="ct-category__name">{label}</span>
        {count !== undefined && <span className="ct-category__count">{count}</span>}
      </button>
    </li>
  );
  return (
    <aside className="ct-categories" style={{ width: props.width }} aria-label="Categories">
      <button type="button" className="ct-back" onClick={props.onHome}>
        <ArrowLeft size={16} /> Back to Home
      </button>
      <div className="ct-source">{props.sourceName}</div>
      <h2 className="ct-categories__title">Genres ({props.categories.length})</h2>
      <ul className="ct-category-list">
        {item(FAVORITES_ID, "⭐ Favorites", props.favoriteCount > 0 ? props.favoriteCount : undefined)}
        {item(ALL_ID, props.allLabel)}
        {props.categories.map((c) => item(c.id, c.name))}
      </ul>
      {props.categories.length === 0 && props.emptyText && <p className="ct-empty">{props.emptyText}</p>}
      <ResizeHandle className="ct-resizer" label="Resize categories" edge={props.resize} />
    </aside>
  );
}
