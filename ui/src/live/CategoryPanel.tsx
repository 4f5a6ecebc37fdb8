import { useEffect, useId, useRef, useState } from "react";
import { ArrowLeft, Lock, Search } from "lucide-react";
import { useListCursor } from "../components/list/use-list-cursor";
import { ResizeHandle } from "../components/resize/ResizeHandle";
import type { ColumnResize } from "../components/resize/use-resizable-width";
import { PinUnlockForm } from "../frame/header/PinUnlockForm";
import { isChooseKey, listKeyTarget } from "../lib/list-keys";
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
  resize: ColumnResize;
  /** Locked categories are left out: offer the PIN. */
  lockedHidden?: boolean;
}

interface Item {
  id: string;
  label: string;
  count?: number;
}

export function CategoryPanel(props: CategoryPanelProps) {
  const [askingPin, setAskingPin] = useState(false);
  const shown = props.search ? props.categories.filter((c) => matchesSearch(c.name, props.search)) : props.categories;
  const items: Item[] = [
    ...(props.favoriteCount > 0 ? [{ id: FAVORITES_ID, label: "⭐ Favorites", count: props.favoriteCount }] : []),
    ...(props.recentCount > 0 ? [{ id: RECENT_ID, label: "🕒 Recent", count: props.recentCount }] : []),
    ...shown.map((c) => ({ id: c.id, label: c.name })),
  ];
  // One tab stop: the list keeps the focus and names its active item, which
  // the arrows move and Enter or Space selects (moving alone loads nothing).
  const selectedAt = items.findIndex((i) => i.id === props.selected);
  const { active, moveTo } = useListCursor(items.length, selectedAt, `${props.selected}\n${props.search}`);
  const ids = useId();
  const optionId = (index: number) => `${ids}-category-${index}`;
  const list = useRef<HTMLUListElement>(null);
  useEffect(() => {
    list.current?.querySelector(`[data-index="${active}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [active]);

  const choose = (index: number) => {
    moveTo(index);
    props.onSelect(items[index].id);
  };
  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.ctrlKey || event.altKey || event.metaKey || active < 0) return;
    if (isChooseKey(event.key)) {
      event.preventDefault();
      choose(active);
      return;
    }
    const target = listKeyTarget(event.key, active, items.length);
    if (target === null) return;
    event.preventDefault();
    moveTo(target);
  };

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
        <ul
          ref={list}
          className="lt-category-list"
          role="listbox"
          aria-label="Categories"
          tabIndex={0}
          aria-activedescendant={active >= 0 ? optionId(active) : undefined}
          onKeyDown={onKeyDown}
        >
          {items.map((item, index) => (
            <li
              key={item.id}
              id={optionId(index)}
              role="option"
              aria-selected={props.selected === item.id}
              data-index={index}
              className={`lt-category${props.selected === item.id ? " lt-category--active" : ""}${
                index === active ? " lt-category--cursor" : ""
              }`}
              onClick={() => choose(index)}
            >
              <span className="lt-category__name">{item.label}</span>
              {item.count !== undefined && <span className="lt-category__count">{item.count}</span>}
            </li>
          ))}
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
      <ResizeHandle className="lt-resizer" label="Resize categories" edge={props.resize} />
    </aside>
  );
}
