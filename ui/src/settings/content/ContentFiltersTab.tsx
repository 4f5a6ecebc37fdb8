import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Eye, EyeOff, RotateCcw, Search } from "lucide-react";
import { ConfirmDialog } from "../../components/dialog/ConfirmDialog";
import { showToast } from "../../frame/toasts/toast";
import { useAppStore } from "../../state/app-store";
import { useActiveFilters } from "../../state/use-active-filters";
import {
  HIDDEN_LIST,
  duplicatesToHide,
  findDuplicates,
  isManagedHidden,
  shownCategories,
  visibleCount,
  type ContentKind,
  type DuplicateSet,
  type ShownFilter,
} from "./content-rules";
import { useManagedCategories, type FetchedCategories } from "./use-managed-categories";
import "./content-filters.css";
import { useRadioGroup } from "../../components/radio/use-radio-group";
import { radioKeyTarget } from "../../lib/list-keys";

type SubTab = ContentKind | "cleanup";
const SUB_TABS: [SubTab, string][] = [
  ["live", "Live TV"],
  ["movies", "Movies"],
  ["series", "Series"],
  ["cleanup", "Cleanup"],
];
const FILTERS: [ShownFilter, string][] = [
  ["all", "All"],
  ["visible", "Visible"],
  ["hidden", "Hidden"],
];
const PROMPT_DELAY_MS = 500;

interface GuidePrompt {
  visible: number;
  total: number;
}

function CategoryManager({
  kind,
  visit,
  onLiveChanged,
}: {
  kind: ContentKind;
  visit: FetchedCategories;
  onLiveChanged: (prompt: GuidePrompt) => void;
}) {
  const filters = useActiveFilters();
  const { categories, loading, fromProvider } = useManagedCategories(kind, visit);
  const [filter, setFilter] = useState<ShownFilter>("all");
  const [search, setSearch] = useState("");
  const filterRadios = useRadioGroup(
    FILTERS.findIndex(([id]) => id === filter),
    (index) => setFilter(FILTERS[index][0]),
  );
  const hidden = filters[HIDDEN_LIST[kind]];
  const shown = shownCategories(kind, categories, hidden, filter, search);

  const toggle = {
    live: filters.toggleCategoryVisibility,
    movies: filters.toggleVodCategoryVisibility,
    series: filters.toggleSeriesCategoryVisibility,
  }[kind];
  const hideAll = {
    live: filters.hideAllCategories,
    movies: filters.hideAllVodCategories,
    series: filters.hideAllSeriesCategories,
  }[kind];
  const showAll = {
    live: filters.showAllCategories,
    movies: filters.showAllVodCategories,
    series: filters.showAllSeriesCategories,
  }[kind];

  const afterBulk = (nextHidden: string[]) => {
    if (kind === "live" && fromProvider) {
      onLiveChanged({ visible: visibleCount(categories, nextHidden), total: categories.length });
    }
  };

  if (loading) return <p className="content-empty">Loading {kind} categories from provider...</p>;
  return (
    <div data-testid={`content-${kind}`}>
      <div className="content-toolbar">
        <label className="content-search">
          <Search size={16} />
          <input
            className="input"
            placeholder={`Search ${kind} categories...`}
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
        </label>
        <div className="chip-row" role="radiogroup" aria-label="Show" onKeyDown={filterRadios.onKeyDown}>
          {FILTERS.map(([id, label], index) => (
            <button
              key={id}
              type="button"
              role="radio"
              className="chip"
              aria-checked={filter === id}
              tabIndex={filterRadios.tabIndexOf(index)}
              onClick={() => setFilter(id)}
            >
              {label}
            </button>
          ))}
        </div>
        <button
          type="button"
          className="btn btn--ghost"
          onClick={() => {
            const ids = categories.map((c) => c.id);
            hideAll(ids);
            afterBulk([...hidden, ...ids]);
          }}
        >
          <EyeOff size={16} /> Hide All
        </button>
        <button
          type="button"
          className="btn btn--ghost"
          onClick={() => {
            showAll();
            afterBulk([]);
          }}
        >
          <Eye size={16} /> Show All
        </button>
      </div>
      {shown.length === 0 ? (
        <p className="content-empty">
          {search.trim() ? "No categories found matching your search." : "No categories found."}
        </p>
      ) : (
        <ul className="content-tiles">
          {shown.map((c) => {
            const isHidden = isManagedHidden(kind, c, hidden);
            return (
              <li key={c.id}>
                <button
                  type="button"
                  className={`content-tile${isHidden ? " content-tile--hidden" : ""}`}
                  aria-pressed={isHidden}
                  onClick={() => {
                    // A live category hidden by its name is shown again by its name.
                    toggle(isHidden && !hidden.includes(c.id) ? c.name : c.id);
                  }}
                >
                  <span className="content-tile__name">{c.name || c.id}</span>
                  <span className="content-tile__state">
                    {isHidden ? <EyeOff size={15} /> : <Eye size={15} />}
                    {isHidden ? "Hidden" : "Visible"}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

function DuplicateFinder() {
  const channels = useAppStore((s) => s.channels);
  const { hideChannel } = useActiveFilters();
  const [sets, setSets] = useState<DuplicateSet[] | null>(null);

  const scan = () => {
    if (channels.length === 0) {
      showToast({
        title: "Duplicate Finder",
        message: "No channels loaded. Please go to the Live TV section first to load your playlist channels.",
        type: "warning",
      });
      return;
    }
    const found = findDuplicates(channels);
    setSets(found);
    if (found.length === 0) {
      showToast({ title: "Duplicate Finder", message: "No duplicates found with current strict matching rules." });
    }
  };

  const hideAll = () => {
    const ids = duplicatesToHide(sets ?? []);
    for (const id of ids) hideChannel(id);
    setSets(null);
    showToast({ title: "Duplicate Finder", message: `Hid ${ids.length} duplicate channels.`, type: "success" });
  };

  return (
    <div className="guide-card" data-testid="duplicate-finder">
      <h3>Duplicate Finder</h3>
      <p>Scan your playlist for channels with identical names.</p>
      <div className="chip-row">
        <button type="button" className="btn btn--primary" onClick={scan}>
          Scan for Duplicates
        </button>
        {sets && sets.length > 0 && (
          <button type="button" className="btn btn--warning" onClick={hideAll}>
            Hide All Duplicates
          </button>
        )}
      </div>
      {sets && sets.length > 0 && (
        <>
          <p>Found {sets.length} duplicate sets</p>
          <ul className="duplicate-sets">
            {sets.map((s, index) => (
              <li key={`${index}:${s.name}`}>
                <strong>{s.name}</strong>
                <span>Found {s.channels.length} instances</span>
                <span>Will keep 1, hide {s.channels.length - 1}</span>
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}

export function ContentFiltersTab({ onUpdateGuide }: { onUpdateGuide: () => void }) {
  const { clearHiddenContent } = useActiveFilters();
  const [tab, setTab] = useState<SubTab>("live");
  const [confirmReset, setConfirmReset] = useState(false);
  const [prompt, setPrompt] = useState<GuidePrompt | null>(null);
  const promptTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // Provider categories fetched while the tab is shown, so switching sub-tabs does not fetch again.
  const visit = useRef<FetchedCategories>(new Map());
  useEffect(() => () => clearTimeout(promptTimer.current ?? undefined), []);

  const onSubTabKey = (event: KeyboardEvent<HTMLElement>) => {
    const at = SUB_TABS.findIndex(([id]) => id === tab);
    const next = radioKeyTarget(event.key, at, SUB_TABS.length);
    if (next === null) return;
    event.preventDefault();
    const [id] = SUB_TABS[next];
    setTab(id);
    document.getElementById(`content-subtab-${id}`)?.focus();
  };

  const liveChanged = (next: GuidePrompt) => {
    clearTimeout(promptTimer.current ?? undefined);
    promptTimer.current = setTimeout(() => setPrompt(next), PROMPT_DELAY_MS);
  };

  return (
    <section className="settings-section" data-testid="content-tab">
      <header className="settings-section__head">
        <div>
          <h2>Content Manager</h2>
          <p>Manage visible content and clean up your playlist</p>
        </div>
        <button type="button" className="btn btn--warning" onClick={() => setConfirmReset(true)}>
          <RotateCcw size={16} /> Reset All Filters
        </button>
      </header>
      {/* Tabs, not a choice: each shows its own panel below (one tab stop, arrows move). */}
      <div className="chip-row content-subtabs" role="tablist" aria-label="Content" onKeyDown={onSubTabKey}>
        {SUB_TABS.map(([id, label]) => (
          <button
            key={id}
            id={`content-subtab-${id}`}
            type="button"
            role="tab"
            className="chip"
            aria-selected={tab === id}
            aria-controls="content-subtab-panel"
            tabIndex={tab === id ? 0 : -1}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      <div id="content-subtab-panel" role="tabpanel" aria-labelledby={`content-subtab-${tab}`}>
        {tab === "cleanup" ? (
          <DuplicateFinder />
        ) : (
          <CategoryManager key={tab} kind={tab} visit={visit.current} onLiveChanged={liveChanged} />
        )}
      </div>
      <ConfirmDialog
        isOpen={confirmReset}
        title="Reset All Filters"
        message="Are you sure you want to reset all hidden content filters for this playlist? All hidden categories, movies, and series will become visible again."
        confirmText="Reset Filters"
        variant="warning"
        onConfirm={() => clearHiddenContent()}
        onClose={() => setConfirmReset(false)}
      />
      <ConfirmDialog
        isOpen={!!prompt}
        title="📺 Content Filters Updated!"
        message={
          <div className="content-prompt">
            <p>
              You now have {prompt?.visible} visible categories (out of {prompt?.total} total).
            </p>
            <p>Would you like to refresh your TV Guide data to match your new filters?</p>
            <p>✅ This will clear old EPG cache and download only the visible categories</p>
            <p>⚡ Much faster than downloading everything!</p>
            <p>You can also do this later from Settings → TV Guide → Update Now.</p>
          </div>
        }
        confirmText="Update TV Guide"
        cancelText="Later"
        variant="info"
        onConfirm={onUpdateGuide}
        onClose={() => setPrompt(null)}
      />
    </section>
  );
}
