import { useEffect, useRef, useState } from "react";
import { useAppStore } from "../../state/app-store";

/** Asks for the parental PIN: a wrong one is refused and emptied, the right one unlocks for the run. */
export function PinUnlockForm({
  id,
  className,
  onUnlocked,
}: {
  id: string;
  className: string;
  onUnlocked: () => void;
}) {
  const unlock = useAppStore((s) => s.unlockParentalControl);
  const [pin, setPin] = useState("");
  const [error, setError] = useState("");
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => field.current?.focus(), 100);
    return () => clearTimeout(timer);
  }, []);

  const submit = (event: React.FormEvent) => {
    event.preventDefault();
    if (unlock(pin)) onUnlocked();
    else {
      setError("Incorrect PIN");
      setPin("");
    }
  };

  return (
    <form className={`pin-form ${className}`} onSubmit={submit}>
      <label className="pin-form__label" htmlFor={id}>
        Enter PIN to Unlock
      </label>
      <input
        id={id}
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
  );
}
