// Toasts: short messages that any view raises with the window event
// "show-toast" and the frame shows at the top right.

export type ToastType = "success" | "warning" | "error" | "info";

export interface Toast {
  id: string;
  title: string;
  message: string;
  type: ToastType;
  duration: number;
}

export type ToastInput = Partial<Toast> & { title?: string; message?: string };

export const SHOW_TOAST_EVENT = "show-toast";
export const DEFAULT_TOAST_DURATION = 8000;
export const TOAST_FADE_MS = 300;

const TYPES: readonly string[] = ["success", "warning", "error", "info"];
let counter = 0;

export function normalizeToast(input: ToastInput): Toast {
  const duration = typeof input.duration === "number" && input.duration > 0 ? input.duration : DEFAULT_TOAST_DURATION;
  return {
    id: input.id ? String(input.id) : `toast-${Date.now().toString(36)}-${++counter}`,
    title: input.title ?? "",
    message: input.message ?? "",
    type: TYPES.includes(input.type as string) ? (input.type as ToastType) : "info",
    duration,
  };
}

/** Raises a toast from anywhere in the interface. */
export function showToast(toast: ToastInput): void {
  window.dispatchEvent(new CustomEvent(SHOW_TOAST_EVENT, { detail: toast }));
}

/** Appends a toast, replacing an earlier one with the same id so ids stay unique. */
export function withToast(list: readonly Toast[], toast: Toast): Toast[] {
  return [...list.filter((t) => t.id !== toast.id), toast];
}
