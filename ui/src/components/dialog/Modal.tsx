import { useEffect, useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { useReturnFocus } from "../focus/use-return-focus";
import { useEscapeLayer } from "./escape-layers";
import "./modal.css";

const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

interface ModalProps {
  title: ReactNode;
  onClose: () => void;
  children: ReactNode;
  footer?: ReactNode;
  icon?: ReactNode;
  /** While false, Escape, the close button and the backdrop do nothing (e.g. while saving). */
  closable?: boolean;
  size?: "small" | "medium" | "large";
  testId?: string;
}

/**
 * A dialog over the page: Escape and the close button close it, Tab stays
 * inside, focus goes to the first field (or the element marked
 * data-autofocus) and back to where it was on close.
 */
export function Modal({
  title,
  onClose,
  children,
  footer,
  icon,
  closable = true,
  size = "medium",
  testId,
}: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  const closableRef = useRef(closable);
  closableRef.current = closable;
  // Escape is taken even while the dialog cannot close, so nothing beneath acts on it.
  useEscapeLayer(() => closableRef.current && closeRef.current());

  useReturnFocus(true, panel);
  useEffect(() => {
    const root = panel.current;
    const target =
      root?.querySelector<HTMLElement>("[data-autofocus]") ??
      root?.querySelector<HTMLElement>(".modal__body input, .modal__body select, .modal__body textarea") ??
      root?.querySelector<HTMLElement>(".modal__footer " + FOCUSABLE.split(",")[0]);
    target?.focus();
  }, []);

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key !== "Tab" || !panel.current) return;
    const items = Array.from(panel.current.querySelectorAll<HTMLElement>(FOCUSABLE));
    if (items.length === 0) return;
    const first = items[0];
    const last = items[items.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return createPortal(
    <div
      className="modal-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && closable) onClose();
      }}
    >
      <div
        ref={panel}
        className={`modal modal--${size}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onKeyDown={onKeyDown}
        data-testid={testId}
      >
        <div className="modal__header">
          {icon}
          <h2 id={titleId} className="modal__title">
            {title}
          </h2>
          <button
            type="button"
            className="icon-btn icon-btn--small"
            aria-label="Close"
            onClick={onClose}
            disabled={!closable}
          >
            <X size={18} />
          </button>
        </div>
        <div className="modal__body">{children}</div>
        {footer && <footer className="modal__footer">{footer}</footer>}
      </div>
    </div>,
    document.body,
  );
}
