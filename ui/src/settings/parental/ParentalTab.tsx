import { useEffect, useRef, useState } from "react";
import { Lock, Search, ShieldAlert, ShieldCheck, Unlock } from "lucide-react";
import { ConfirmDialog } from "../../components/dialog/ConfirmDialog";
import { showToast } from "../../frame/toasts/toast";
import { appStore, useAppStore } from "../../state/app-store";
import { useManagedCategories } from "../content/use-managed-categories";
import { PIN_MESSAGES, autoLockIds, autoLockReport, newPinProblem } from "./parental-rules";
import "../content/content-filters.css";
import { useRadioGroup } from "../../components/radio/use-radio-group";

type LockFilter = "all" | "locked" | "unlocked";
const FILTERS: [LockFilter, string][] = [
  ["all", "All"],
  ["locked", "Locked"],
  ["unlocked", "Unlocked"],
];

function PinField({
  label,
  value,
  onChange,
  autoFocus,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  autoFocus?: boolean;
}) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (autoFocus) field.current?.focus();
  }, [autoFocus]);
  return (
    <input
      ref={field}
      className="input pin-entry"
      type="password"
      inputMode="numeric"
      autoComplete="off"
      maxLength={4}
      placeholder={label}
      aria-label={label}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    />
  );
}

function Setup({ onDone }: { onDone: () => void }) {
  const setParentalPin = useAppStore((s) => s.setParentalPin);
  const [pin, setPin] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [error, setError] = useState("");
  const submit = (event: React.FormEvent) => {
    event.preventDefault();
    const problem = newPinProblem(pin, confirmation);
    if (problem) return setError(problem);
    setParentalPin(pin);
    onDone();
  };
  return (
    <form className="guide-card parental-card" onSubmit={submit} data-testid="parental-setup">
      <ShieldCheck size={32} />
      <h3>Setup Parental Control</h3>
      <p>Create a 4-digit PIN to protect sensitive content.</p>
      <PinField label="Enter 4-digit PIN" value={pin} onChange={setPin} autoFocus />
      <PinField label="Confirm PIN" value={confirmation} onChange={setConfirmation} />
      {error && (
        <p className="pin-form__error" role="alert">
          {error}
        </p>
      )}
      <button type="submit" className="btn btn--primary">
        Enable Parental Control
      </button>
    </form>
  );
}

function Locked({ onUnlocked }: { onUnlocked: () => void }) {
  const unlock = useAppStore((s) => s.unlockParentalControl);
  const [pin, setPin] = useState("");
  const [error, setError] = useState("");
  const submit = (event: React.FormEvent) => {
    event.preventDefault();
    if (unlock(pin)) return onUnlocked();
    setError(PIN_MESSAGES.incorrect);
    setPin("");
  };
  return (
    <form className="guide-card parental-card" onSubmit={submit} data-testid="parental-locked">
      <Lock size={32} />
      <h3>Parental Controls Locked</h3>
      <p>Enter your PIN to manage restrictions.</p>
      <PinField label="Enter PIN" value={pin} onChange={setPin} autoFocus />
      {error && (
        <p className="pin-form__error" role="alert">
          {error}
        </p>
      )}
      <button type="submit" className="btn btn--primary">
        Unlock Settings
      </button>
    </form>
  );
}

function Management({ onChangePin, onDisabled }: { onChangePin: () => void; onDisabled: () => void }) {
  const locked = useAppStore((s) => s.lockedCategories);
  const toggleCategoryLock = useAppStore((s) => s.toggleCategoryLock);
  const { categories, loading } = useManagedCategories("live");
  const [filter, setFilter] = useState<LockFilter>("all");
  const [search, setSearch] = useState("");
  const filterRadios = useRadioGroup(
    FILTERS.findIndex(([id]) => id === filter),
    (index) => setFilter(FILTERS[index][0]),
  );
  const [confirmDisable, setConfirmDisable] = useState(false);

  const needle = search.trim().toLowerCase();
  const shown = categories.filter((c) => {
    const isLocked = locked.includes(c.id);
    if ((filter === "locked" && !isLocked) || (filter === "unlocked" && isLocked)) return false;
    return !needle || c.name.toLowerCase().includes(needle);
  });

  const autoLock = () => {
    const ids = autoLockIds(categories, locked);
    for (const id of ids) toggleCategoryLock(id);
    showToast({ title: "Parental Control", message: autoLockReport(ids.length), type: "success" });
  };

  const disable = () => {
    const state = appStore.getState();
    state.setParentalPin(null);
    for (const id of state.lockedCategories) state.toggleCategoryLock(id);
    onDisabled();
  };

  return (
    <div data-testid="parental-manage">
      <div className="guide-card">
        <div className="parental-head">
          <div>
            <h3>Parental Control</h3>
            <p>Content locked here will be hidden unless unlocked with PIN.</p>
          </div>
          <div className="chip-row">
            <button type="button" className="btn btn--ghost" onClick={onChangePin}>
              Change PIN
            </button>
            <button type="button" className="btn btn--danger" onClick={() => setConfirmDisable(true)}>
              Disable
            </button>
          </div>
        </div>
      </div>
      <div className="guide-card parental-head">
        <div>
          <h3>
            <ShieldAlert size={16} /> Auto-Lock Adult Content
          </h3>
          <p>Lock every category whose name contains an adult keyword (adult, xxx, porn, 18+, ...).</p>
        </div>
        <button type="button" className="btn btn--warning" onClick={autoLock}>
          Auto-Lock
        </button>
      </div>
      <div className="content-toolbar">
        <label className="content-search">
          <Search size={16} />
          <input
            className="input"
            placeholder="Search categories..."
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
      </div>
      {loading ? (
        <p className="content-empty">Loading categories...</p>
      ) : shown.length === 0 ? (
        <p className="content-empty">No categories found.</p>
      ) : (
        <ul className="content-tiles">
          {shown.map((c) => {
            const isLocked = locked.includes(c.id);
            return (
              <li key={c.id}>
                <button
                  type="button"
                  className={`content-tile${isLocked ? " content-tile--locked" : ""}`}
                  aria-pressed={isLocked}
                  onClick={() => toggleCategoryLock(c.id)}
                >
                  <span className="content-tile__name">{c.name || c.id}</span>
                  <span className="content-tile__state">
                    {isLocked ? <Lock size={15} /> : <Unlock size={15} />}
                    {isLocked ? "Locked" : "Unlocked"}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <ConfirmDialog
        isOpen={confirmDisable}
        title="Disable Parental Control"
        message="Are you sure you want to disable Parental Control? All locked content will become visible and your PIN will be removed."
        confirmText="Disable"
        variant="danger"
        onConfirm={disable}
        onClose={() => setConfirmDisable(false)}
      />
    </div>
  );
}

export function ParentalTab() {
  const hasPin = useAppStore((s) => !!s.parentalPin);
  // Whether the PIN was entered (or set) on this visit of the tab.
  const [entered, setEntered] = useState(false);
  const [changing, setChanging] = useState(false);

  const body =
    !hasPin || changing ? (
      <Setup
        onDone={() => {
          setChanging(false);
          setEntered(true);
        }}
      />
    ) : !entered ? (
      <Locked onUnlocked={() => setEntered(true)} />
    ) : (
      <Management onChangePin={() => setChanging(true)} onDisabled={() => setEntered(false)} />
    );

  return (
    <section className="settings-section" data-testid="parental-tab">
      <header className="settings-section__head">
        <div>
          <h2>Parental Control</h2>
          <p>Lock categories behind a PIN</p>
        </div>
      </header>
      {body}
    </section>
  );
}
