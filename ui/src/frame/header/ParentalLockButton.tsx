import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { Lock, Unlock } from "lucide-react";
import { useAppStore } from "../../state/app-store";
import { ROUTES } from "../navigation/routes";
import { PARENTAL_UNLOCK_EVENT } from "./parental-unlock";
import { useDismiss } from "./use-dismiss";

export function ParentalLockButton() {
  const hasPin = useAppStore((s) => !!s.parentalPin);
  const locked = useAppStore((s) => s.isParentalLocked);
  const unlock = useAppStore((s) => s.unlockParentalControl);
  const toggleLock = useAppStore((s) => s.toggleParentalLock);
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const [pin, setPin] = useState("");
  const [error, setError] = useState("");
  const root = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);

  const close = useCallback(() => {
    setOpen(false);
    setPin("");
    setError("");
  }, []);
  useDismiss(root, open, close);

  useEffect(() => {
    if (!hasPin || !locked) return;
    const ask = () => setOpen(true);
    window.addEventListener(PARENTAL_UNLOCK_EVENT, ask);
    return () => window.removeEventListener(PARENTAL_UNLOCK_EVENT, ask);
  }, [hasPin, locked]);

  useEffect(() => {
    if (!open) return;
    const timer = setTimeout(() => field.current?.focus(), 100);
    return () => clearTimeout(timer);
  }, [open]);

  const onClick = () => {
    if (!hasPin) navigate(ROUTES.settings);
    else if (locked) {
      if (open) close();
      else setOpen(true);
    } else toggleLock(true);
  };

  const submit = (event: React.FormEvent) => {
    event.preventDefault();
    if (unlock(pin)) close();
    else {
      setError("Incorrect PIN");
      setPin("");
    }
  };

  const label = locked ? "Parental lock on" : "Parental lock off";
  return (
    <div className="header-menu" ref={root}>
      <button
        type="button"
        className={`icon-btn${locked ? "" : " icon-btn--unlocked"}`}
        aria-label={label}
        title={label}
        aria-expanded={hasPin && locked ? open : undefined}
        onClick={onClick}
        data-testid="parental-lock"
      >
        {locked ? <Lock size={19} /> : <Unlock size={19} />}
      </button>
      {open && (
        <form className="popover pin-form" onSubmit={submit}>
          <label className="pin-form__label" htmlFor="header-pin">
            Enter PIN to Unlock
          </label>
          <input
            id="header-pin"
            ref={field}
            className="input pin-form__input"
            type="password"
            inputMode="numeric"
            maxLength={4}
            placeholder="••••"
            autoComplete="off"
            value={pin}
            onChange={(e) => setPin(e.target.value)}
          />
          {error && (
            <p className="pin-form__error" role="alert">
              {error}
            </p>
          )}
          <button type="submit" className="btn btn--primary btn--small">
            Unlock
          </button>
        </form>
      )}
    </div>
  );
}
