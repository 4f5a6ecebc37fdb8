// The frame both catalogue views compose: the category panel with its
// remembered width, the toolbar (search, sort and order, "Refresh Content"
// and the view's own tools), the states of the list, and the slots for the
// cards and the details.
import type { ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { ArrowDownWideNarrow, ArrowUpNarrowWide, RefreshCw, Search } from "lucide-react";
import { useResizableWidth } from "../components/resize/use-resizable-width";
import { HeaderBar } from "../frame/header/HeaderBar";
import { ROUTES } from "../frame/navigation/routes";
import type { Playlist } from "../state/types";
import type { CatalogueSort } from "./use-catalogue-sort";
import { CategoryPanel } from "./CategoryPanel";
import type { CatalogueCategory } from "./catalogue-rules";
import "./catalogue.css";

export interface CatalogueFrameProps {
  /** "Movies", "Series": the main area's name. */
  label: string;
  testId: string;
  allLabel: string;
  /** "movies": "Search movies...". */
  searchNoun: string;
  /** The local-storage key of the category panel's width. */
  widthKey: string;
  playlist: Playlist;
  categories: CatalogueCategory[];
  selected: string;
  onSelect(id: string): void;
  categoriesEmptyText?: string;
  favoriteCount: number;
  search: string;
  onSearch(text: string): void;
  sort: CatalogueSort;
  onRefresh(): void;
  /** More toolbar buttons, after "Refresh Content". */
  tools?: ReactNode;
  /** Between the toolbar and the list. */
  heading?: ReactNode;
  /** The list and its states (see CatalogueStatus). */
  children: ReactNode;
  /** Beside the list. */
  aside?: ReactNode;
  /** Over the whole view. */
  overlay?: ReactNode;
}

export function CatalogueFrame(props: CatalogueFrameProps) {
  const navigate = useNavigate();
  const panel = useResizableWidth(props.widthKey, 240, 180, 400);
  const { sort } = props;
  const orderLabel = sort.order === "asc" ? "Ascending" : "Descending";
  return (
    <div className="page ct-view" data-testid={props.testId}>
      <HeaderBar />
      <div className="ct-body">
        <CategoryPanel
          allLabel={props.allLabel}
          emptyText={props.categoriesEmptyText}
          width={panel.width}
          sourceName={props.playlist.name}
          categories={props.categories}
          selected={props.selected}
          favoriteCount={props.favoriteCount}
          onSelect={props.onSelect}
          onHome={() => navigate(ROUTES.home)}
          resize={panel.edge((x) => x)}
        />
        <main className="ct-main" aria-label={props.label}>
          <h1 className="visually-hidden">{props.label}</h1>
          <div className="ct-toolbar">
            <label className="ct-search">
              <Search size={14} />
              {/* The view's main control: focus lands here when the view is opened. */}
              <input
                data-route-focus
                value={props.search}
                placeholder={`Search ${props.searchNoun}...`}
                aria-label={`Search ${props.searchNoun}`}
                onChange={(e) => props.onSearch(e.currentTarget.value)}
              />
            </label>
            <select
              className="ct-sort"
              aria-label="Sort by"
              value={sort.sortBy}
              onChange={(e) => sort.change(e.currentTarget.value, sort.order)}
            >
              {Object.entries(sort.labels).map(([key, label]) => (
                <option key={key} value={key}>
                  {label}
                </option>
              ))}
            </select>
            {sort.sortBy !== "default" && (
              <button
                type="button"
                className="btn btn--ghost ct-order"
                title={orderLabel}
                aria-label={orderLabel}
                onClick={() => sort.change(sort.sortBy, sort.order === "asc" ? "desc" : "asc")}
              >
                {sort.order === "asc" ? <ArrowUpNarrowWide size={16} /> : <ArrowDownWideNarrow size={16} />}
              </button>
            )}
            <button
              type="button"
              className="btn btn--ghost"
              onClick={props.onRefresh}
              disabled={props.playlist.type !== "xtream"}
            >
              <RefreshCw size={14} /> Refresh Content
            </button>
            {props.tools}
          </div>
          {props.heading}
          {props.children}
        </main>
        {props.aside}
      </div>
      {props.overlay}
    </div>
  );
}

export interface CatalogueStatusProps {
  /** "movie", "series": in "This playlist has no movie catalogue." */
  noun: string;
  playlist: Playlist;
  error: string | null;
  onRetry(): void;
  loading: boolean;
  loadingText: string;
  count: number;
  /** Shown when the list is empty. */
  empty: ReactNode;
  children: ReactNode;
}

/** The list, or in its place the error with "Retry", the spinner, or the empty message. */
export function CatalogueStatus(props: CatalogueStatusProps) {
  if (props.playlist.type !== "xtream") return <p className="ct-empty">This playlist has no {props.noun} catalogue.</p>;
  if (props.error)
    return (
      <div className="ct-error" role="alert">
        <p>{props.error}</p>
        <button type="button" className="btn btn--primary" onClick={props.onRetry}>
          Retry
        </button>
      </div>
    );
  if (props.loading && props.count === 0)
    return (
      <div className="ct-loading" role="status">
        <div className="ct-spinner" />
        {props.loadingText}
      </div>
    );
  return props.count === 0 ? props.empty : props.children;
}

export interface NoPlaylistProps {
  icon: ReactNode;
  /** "Add a playlist in Settings to browse Movies". */
  text: string;
}

export function NoPlaylist({ icon, text }: NoPlaylistProps) {
  const navigate = useNavigate();
  return (
    <div className="page ct-view">
      <HeaderBar />
      <div className="ct-none">
        {icon}
        <h2>No Playlist Configured</h2>
        <p>{text}</p>
        <button type="button" className="btn btn--primary" onClick={() => navigate(ROUTES.settings)}>
          Go to Settings
        </button>
      </div>
    </div>
  );
}

/** The page of the window's player: without the header in theater mode. */
export function PlayerPage({ theater, children }: { theater: boolean; children: ReactNode }) {
  return (
    <div className={`page ct-view${theater ? " ct-view--theater" : ""}`}>
      {!theater && <HeaderBar />}
      {children}
    </div>
  );
}
