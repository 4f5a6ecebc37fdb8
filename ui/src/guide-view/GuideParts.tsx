// The guide view's frame parts: the category panel, the toolbar, the refresh
// overlay, the loading page and the empty state with its help.
import { ArrowLeft, ChevronLeft, ChevronRight, LayoutList, RefreshCw, Rows3, Search, X } from "lucide-react";
import { ResizeHandle } from "../components/resize/ResizeHandle";
import type { ColumnResize } from "../components/resize/use-resizable-width";
import type { LoadingState } from "../state/epg-memory";
import type { GuideCategory, ViewMode } from "./guide-rules";
import { dayLabel } from "./guide-rules";

export function CategoryPanel(props: {
  width: number;
  categories: readonly GuideCategory[];
  selected: string | null;
  onSelect(name: string): void;
  onHome(): void;
  resize: ColumnResize;
}) {
  return (
    <aside className="gv-categories" style={{ width: props.width }} aria-label="Categories">
      <button type="button" className="gv-back" onClick={props.onHome}>
        <ArrowLeft size={16} /> Back to Dashboard
      </button>
      <h2 className="gv-categories__title">Categories</h2>
      <ul className="gv-category-list">
        {props.categories.map((c) => (
          <li key={c.name}>
            <button
              type="button"
              className={`gv-category${props.selected === c.name ? " gv-category--active" : ""}`}
              onClick={() => props.onSelect(c.name)}
            >
              <span className="gv-category__name">{c.name}</span>
              <span className="gv-category__count">{c.count}</span>
            </button>
          </li>
        ))}
      </ul>
      <ResizeHandle className="gv-resizer" label="Resize categories" edge={props.resize} />
    </aside>
  );
}

export function Toolbar(props: {
  dayStart: number;
  search: string;
  mode: ViewMode;
  refreshing: boolean;
  onDay(step: -1 | 0 | 1): void;
  onSearch(text: string): void;
  onMode(mode: ViewMode): void;
  onRefresh(): void;
}) {
  return (
    <div className="gv-toolbar">
      <div className="gv-dates">
        <button type="button" className="kp-btn" aria-label="Previous day" onClick={() => props.onDay(-1)}>
          <ChevronLeft size={16} />
        </button>
        <button type="button" className="kp-btn" onClick={() => props.onDay(0)}>
          Today
        </button>
        <button type="button" className="kp-btn" aria-label="Next day" onClick={() => props.onDay(1)}>
          <ChevronRight size={16} />
        </button>
        <span className="gv-dates__label">{dayLabel(props.dayStart)}</span>
      </div>
      <label className="gv-search">
        <Search size={14} />
        <input
          value={props.search}
          placeholder="Search programs..."
          onChange={(e) => props.onSearch(e.currentTarget.value)}
        />
      </label>
      <div className="gv-modes">
        <button
          type="button"
          className={`kp-btn${props.mode === "list" ? " kp-btn--primary" : ""}`}
          aria-pressed={props.mode === "list"}
          onClick={() => props.onMode("list")}
        >
          <LayoutList size={14} /> List View
        </button>
        <button
          type="button"
          className={`kp-btn${props.mode === "timeline" ? " kp-btn--primary" : ""}`}
          aria-pressed={props.mode === "timeline"}
          onClick={() => props.onMode("timeline")}
        >
          <Rows3 size={14} /> Timeline View
        </button>
      </div>
      <button type="button" className="kp-btn" disabled={props.refreshing} onClick={props.onRefresh}>
        <RefreshCw size={14} /> Refresh EPG
      </button>
    </div>
  );
}

const percent = (s: LoadingState) => s.percentage ?? (s.total > 0 ? Math.round((s.progress / s.total) * 100) : 0);

export function RefreshOverlay(props: { category: string | null; loading: LoadingState | null; onCancel(): void }) {
  const { loading } = props;
  return (
    <div className="gv-overlay" role="dialog" aria-label="Refreshing">
      <div className="gv-overlay__box">
        <button type="button" className="gv-overlay__close" aria-label="Cancel refresh" onClick={props.onCancel}>
          <X size={16} />
        </button>
        <h3>{props.category ? `Refreshing ${props.category}` : "Refreshing Channels..."}</h3>
        {loading?.isLoading ? (
          <>
            <p>{loading.message}</p>
            <p>Loading EPG data</p>
            <p>
              {loading.progress}/{loading.total}
            </p>
            <div className="gv-bar">
              <div className="gv-bar__fill" style={{ width: `${percent(loading)}%` }} />
            </div>
            <p>{percent(loading)}% complete</p>
          </>
        ) : (
          <p>{props.category ? "Refreshing EPG data" : "Refreshing categories and channels"}</p>
        )}
        <p className="gv-overlay__hint">If this takes too long, click Cancel and try again</p>
        <button type="button" className="kp-btn" onClick={props.onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}

export function LoadingProgress({ loading, full }: { loading: LoadingState; full: boolean }) {
  return (
    <div className={full ? "gv-loading-page" : "gv-loading"} role="status">
      <p>{loading.message}</p>
      {full ? <p>Downloading</p> : null}
      <p>
        {loading.progress} / {loading.total} channels
      </p>
      {loading.progress > 0 && (
        <div className="gv-bar">
          <div className="gv-bar__fill" style={{ width: `${percent(loading)}%` }} />
        </div>
      )}
    </div>
  );
}

export function EmptyState(props: {
  loadingChannels: boolean;
  categoryCount: number;
  epgLastUpdated?: string;
  onSettings(): void;
}) {
  return (
    <div className="gv-empty">
      <h2>TV Guide Ready</h2>
      <p>Select a category from the sidebar to view programs</p>
      {props.loadingChannels ? (
        <p>Loading categories...</p>
      ) : props.categoryCount > 0 ? (
        <p>{props.categoryCount} categories available</p>
      ) : (
        <div className="gv-help">
          <h3>📺 EPG Data Not Available</h3>
          <p>TV Guide data needs to be downloaded to view program information.</p>
          {props.epgLastUpdated && <p>🕒 Last downloaded: {new Date(props.epgLastUpdated).toLocaleString("en-US")}</p>}
          <h4>💡 Speed Up Downloads (Recommended):</h4>
          <p>
            Hide the categories you do not watch first (Settings → Content Filters): fewer channels download faster.
          </p>
          <h4>To Download EPG Data:</h4>
          <ol>
            <li>Click Settings (gear icon in top left)</li>
            <li>Open the &quot;TV Guide&quot; tab</li>
            <li>Click the &quot;Update Now&quot; button</li>
          </ol>
          <p>Initial download takes 10-15 minutes. After that, TV Guide loads instantly!</p>
          <button type="button" className="kp-btn kp-btn--primary" onClick={props.onSettings}>
            Go to EPG Settings →
          </button>
        </div>
      )}
    </div>
  );
}
