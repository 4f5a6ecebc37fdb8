import { useState } from "react";
import { ArrowLeft, Lock, Search } from "lucide-react";
import { PinUnlockForm } from "../frame/header/PinUnlockForm";
import type { LiveCategory } from "./category-filter";
import { FAVORITES_ID, matchesSearch, RECENT_ID } from "./selection-rules";

export interface CategoryPanelProps {
  width: number;
  sourceName: string;
  sourceType: string;
  categories: LiveCategory[];
  selected: string | null;
  favoriteCount: number;
  recentCount: number;
  search: string;
  loading: boolean;
  error: string | null;
  onSearch(text: string): void;
  onSelect(id: string): void;
  onHome(): void;
  onResizeStart(): void;
  /** Locked categories are left out: offer the PIN. */
  lockedHidden?: boolean;
}

export function CategoryPanel(props: CategoryPanelProps) {
  const [askingPin, setAskingPin] = useState(false);
  const shown = props.search ? props.categories.filter((c) => matchesSearch(c.name, props.search)) : props.categories;
  const item = (id: string, label: string, count?: number) => (
    <li key={id}>
      <button
        type="button"
        className={`lt-category${props.selected === id ? " lt-category--active" : ""}`}
        onClick={() => props.onSelect(id)}
      >
        <span className="lt-category__name">{label}</span>
        {count !== undefined && <span className="lt-category__count">{count}</span>}
      </button>
    </li>
  );
  return (
    <aside className="lt-categories" style={{ width: props.width }} aria-label="Categories">
      <button type="button" className="lt-back" onClick={props.onHome}>
        <ArrowLeft size={16} /> Back to Home
      </button>
      <div className="lt-source">
        <span className={`lt-source__dot lt-source__dot--${props.sourceType}`} />
        {props.sourceName}
      </div>
      <label className="lt-search">
        <Search size={14} />
        <input
          value={props.search}
          placeholder="Search categories..."
          onChange={(e) => props.onSearch(e.currentTarget.value)}
        />
      </label>
      {props.loading ? (
        <div className="lt-spinner" role="status" aria-label="Loading" />
      ) : props.error ? (
        <p className="lt-error">{props.error}</p>
      ) : (
        <ul className="lt-category-list">
          {props.favoriteCount > 0 && item(FAVORITES_ID, "⭐ Favorites", props.favoriteCount)}
          {props.recentCount > 0 && item(RECENT_ID, "🕒 Recent", props.recentCount)}
          {shown.map((c) => item(c.id, c.name))}
        </ul>
      )}
      {props.lockedHidden && (
        <button type="button" className="lt-locked" onClick={() => setAskingPin((a) => !a)}>
          <Lock size={14} /> Locked categories hidden · Unlock
        </button>
      )}
      {props.lockedHidden && askingPin && (
        <PinUnlockForm id="live-pin" className="lt-pin" onUnlocked={() => setAskingPin(false)} />
      )}
      <div className="lt-resizer" onPointerDown={props.onResizeStart} role="separator" aria-orientation="vertical" />
    </aside>
  );
}
