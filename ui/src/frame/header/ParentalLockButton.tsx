import { useCallback, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { Lock, Unlock } from "lucide-react";
import { useAppStore } from "../../state/app-store";
import { ROUTES } from "../navigation/routes";
import { PinUnlockForm } from "./PinUnlockForm";
import { useReturnFocus } from "../../components/focus/use-return-focus";
import { useDismiss } from "./use-dismiss";

export function ParentalLockButton() {
  const hasPin = useAppStore((s) => !!s.parentalPin);
  const locked = useAppStore((s) => s.isParentalLocked);
  const toggleLock = useAppStore((s) => s.toggleParentalLock);
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  const close = useCallback(() => setOpen(false), []);
  useDismiss(root, open, close);
  useReturnFocus(open, root);

  const onClick = () => {
    if (!hasPin) navigate(ROUTES.settings);
    else if (locked) setOpen((o) => !o);
    else toggleLock(true);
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
      {open && <PinUnlockForm id="header-pin" className="popover" onUnlocked={close} />}
    </div>
  );
}
