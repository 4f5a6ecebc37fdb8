import { useEffect, useState } from "react";
import { Bell, X } from "lucide-react";
import { SHOW_TOAST_EVENT, TOAST_FADE_MS, normalizeToast, withToast, type Toast, type ToastInput } from "./toast";
import "./toasts.css";

const ICONS: Record<Toast["type"], string | null> = { success: "✅", warning: "⚠️", error: "❌", info: null };

function ToastItem({ toast, onGone }: { toast: Toast; onGone: (id: string) => void }) {
  const [leaving, setLeaving] = useState(false);

  useEffect(() => {
    const fade = setTimeout(() => setLeaving(true), toast.duration);
    return () => clearTimeout(fade);
  }, [toast.duration]);

  useEffect(() => {
    if (!leaving) return;
    const remove = setTimeout(() => onGone(toast.id), TOAST_FADE_MS);
    return () => clearTimeout(remove);
  }, [leaving, onGone, toast.id]);

  const icon = ICONS[toast.type];
  return (
    <div className={`toast toast--${toast.type}${leaving ? " toast--leaving" : ""}`} role="status" data-testid="toast">
      <span className="toast__icon" aria-hidden="true">
        {icon ?? <Bell size={18} />}
      </span>
      <div className="toast__body">
        {toast.title && <p className="toast__title">{toast.title}</p>}
        {toast.message && <p className="toast__message">{toast.message}</p>}
      </div>
      <button type="button" className="toast__close" aria-label="Dismiss notification" onClick={() => setLeaving(true)}>
        <X size={16} />
      </button>
      <span className="toast__timer" style={{ animationDuration: `${toast.duration}ms` }} aria-hidden="true" />
    </div>
  );
}

export function ToastStack() {
  const [toasts, setToasts] = useState<Toast[]>([]);

  useEffect(() => {
    const onToast = (event: Event) => {
      const detail = (event as CustomEvent<ToastInput>).detail ?? {};
      setToasts((list) => withToast(list, normalizeToast(detail)));
    };
    window.addEventListener(SHOW_TOAST_EVENT, onToast);
    return () => window.removeEventListener(SHOW_TOAST_EVENT, onToast);
  }, []);

  const remove = (id: string) => setToasts((list) => list.filter((t) => t.id !== id));

  return (
    <div className="toast-stack" aria-live="polite">
      {toasts.map((toast) => (
        <ToastItem key={toast.id} toast={toast} onGone={remove} />
      ))}
    </div>
  );
}
